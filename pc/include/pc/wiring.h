// The PC's wiring on this machine: which host serial device stands behind each COM
// port, and the host's serial devices to choose from.
//
// Principles of operation: neither call is a PC operation; they neither switch the
// PC on nor deliver interrupts, and what they print is the program's business (on
// the user's terminal as it is, since the PC is not on). The ports are wired when
// the PC is switched on, at the program's first PC operation: a device named here
// before then wins over ORBITA_COM1 / ORBITA_COM2, which win over /dev/ttyS0 and
// /dev/ttyS1.
//
//   wire_com(port, device)   COM1 (port 1) or COM2 (2) is device; 0, or -1 for a
//                            port that is not 1 or 2 or once the PC is on (too late)
//   wire_no_reconnect()      a device lost is never waited for, whatever the program
//                            says later (as ORBITA_NO_RECONNECT); 0, or -1 once on
//   wire_reading_folder(f)   one more folder whose files the board may read, as one of
//                            ORBITA_CARPETAS (_dos_fopen_beneath); 0, or -1 for an
//                            empty name or once on
//   serial_devices(&list)    the host's serial devices, one entry per stable name
//                            (/dev/serial/by-id) and one per device without one, in
//                            the order of the devices; the count, or -1 when the
//                            kernel's list cannot be read. The list stays valid until
//                            the next call. Its texts are for the user's terminal:
//                            every control character in them shown as \xHH. ORBITA_SYSFS and
//                            ORBITA_DEV, when set, stand for /sys and /dev (a test hook: a fake
//                            tree).
#ifndef PC_WIRING_H
#define PC_WIRING_H

#ifdef __cplusplus
extern "C" {
#endif

struct serial_device {
    const char* by_id;     // the stable name, "" where there is none
    const char* device;    // the device it points to: /dev/ttyUSB0
    const char* driver;    // the kernel's driver: ftdi_sio, cdc_acm, serial; or ""
    const char* usb_id;    // USB vendor and product: "0403:6001"; or ""
    const char* usb_name;  // USB manufacturer and product: "FTDI FT232R USB UART"; or ""
};

int wire_com(int port, const char* device);
int wire_no_reconnect(void);
int wire_reading_folder(const char* folder);
int serial_devices(const struct serial_device** list);

#ifdef __cplusplus
}
#endif

#endif

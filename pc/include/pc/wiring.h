// The PC's wiring on this machine: which host serial device stands behind each COM
// port, and the host's serial devices to choose from.
//
// Principles of operation: neither call is a PC operation; they neither switch the
// PC on nor deliver interrupts, and what they print is the program's business (on
// the user's terminal as it is, since the PC is not on). The ports are wired when
// the PC is switched on, at the program's first PC operation: a device named here
// before then wins over /dev/ttyS0 and /dev/ttyS1. The PC reads no environment: what
// the user set there is the program's to read and to wire here.
//
//   wire_standard_streams()  descriptors 0, 1 and 2 open, on /dev/null where they
//                            were closed, before any device or file takes their
//                            place; 0, or -1 when one cannot be opened
//   wire_com(port, device)   COM1 (port 1) or COM2 (2) is device; 0, or -1 for a
//                            port that is not 1 or 2 or once the PC is on (too late)
//   wire_no_reconnect()      a device lost is never waited for, whatever the program
//                            says later; 0, or -1 once on
//   wire_program_name(name)  the program's name in what the PC shows on the user's
//                            terminal (the window title with a notice); 0, or -1 once on
//   wire_reading_folders(f)  folders beyond the working one whose files fopen may
//                            read, separated by ':' (NULL or "": none); at any time
//   wire_png(path)           the graphics screen written to that PNG file at
//                            power-off (NULL or "": none); at any time
//   wire_reading_folder(f)   one more folder whose files fopen may read, after those
//                            of wire_reading_folders; 0, or -1 for an empty name
//   serial_devices(sys, dev, &list)   the host's serial devices, one entry per stable name
//                            (/dev/serial/by-id) and one per device without one, in
//                            the order of the devices; the count, or -1 when the
//                            kernel's list cannot be read. The list stays valid until
//                            the next call. Its texts are for the user's terminal:
//                            every control character in them shown as \xHH. sys and
//                            dev, when not NULL or "", stand for /sys and /dev (a fake
//                            tree, for tests).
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

int wire_standard_streams(void);
int wire_com(int port, const char* device);
int wire_no_reconnect(void);
int wire_program_name(const char* name);
void wire_reading_folders(const char* folders);
void wire_png(const char* path);
int serial_devices(const char* sys, const char* dev, const struct serial_device** list);
int wire_reading_folder(const char* folder);

#ifdef __cplusplus
}
#endif

#endif

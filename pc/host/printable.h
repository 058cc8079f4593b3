// Text from outside (a device's name, what sysfs or a USB adapter's EEPROM says) made
// safe to print on the user's terminal: a control character there could clear it,
// retitle it or hide a line with a CR.
//
//   printable(text)   text with each control byte (below 20h, 7Fh), each C1 control
//                     (U+0080 to U+009F, as UTF-8) and each byte that is not UTF-8
//                     shown as \xHH; the rest as it stands. Pure; any thread.
#ifndef PC_HOST_PRINTABLE_H
#define PC_HOST_PRINTABLE_H

#include <string>
#include <string_view>

namespace pc::host {

std::string printable(std::string_view text);

}  // namespace pc::host

#endif

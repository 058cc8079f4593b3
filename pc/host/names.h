// The names the user knows the program and its settings by, as the machine hands
// them to the host's messages: the host names neither itself nor a variable.
#ifndef PC_HOST_NAMES_H
#define PC_HOST_NAMES_H

#include <string>

namespace pc::host {

struct Names {
    std::string program;          // at the head of a message: "<program>: ..."
    std::string variable_prefix;  // a port's device is set by <prefix><port>
};

}  // namespace pc::host

#endif

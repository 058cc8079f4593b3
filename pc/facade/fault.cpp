// fault.h: the PC's failures and notices handed to the program as facts.
#include <pc/fault.h>

#include <string>

#include "pc/core/machine.h"

namespace {

// The facts as the facade gives them: the strings stay the report's.
pc_report facts(const pc::Report& r) {
    pc_report out{};
    out.kind = r.kind;
    out.status = r.status;
    out.port = r.port.c_str();
    out.device = r.device.c_str();
    out.error = r.error;
    out.group = r.group.c_str();
    out.seconds = r.seconds;
    out.signal = r.signal;
    out.file = r.file.c_str();
    out.package = r.package.c_str();
    out.glyph = r.glyph;
    out.columns = r.columns;
    out.rows = r.rows;
    return out;
}

}  // namespace

extern "C" void pc_on_fault(pc_fault_handler handler) {
    if (!handler) return pc::on_fault({});
    pc::on_fault([handler](const pc::Report& r) {
        const pc_report given = facts(r);
        handler(&given);
    });
}

// The text is copied at once: the program's is valid only until its next call.
extern "C" void line_notices(pc_notice_words words) {
    if (!words) return pc::notice_words({});
    pc::notice_words([words](const pc::Report& r) {
        const pc_report given = facts(r);
        const char* text = words(&given);
        return std::string(text ? text : "");
    });
}

#include "tosource/tosource_messages.h"

#include "lib/design_text.h"
#include "lib/messages.h"

namespace {

void fault_to_fatal(SrcFault fault) {
    switch (fault) {
    case SrcFault::no_device_tables: msg_fatal(1, TS_MSG_NO_DEVICE_TABLES); break;
    case SrcFault::out_of_memory: msg_fatal(1, TS_MSG_NO_MEMORY); break;
    case SrcFault::cannot_print: msg_fatal(1, TS_MSG_CANNOT_CONVERT); break;
    }
    msg_fatal(1, TS_MSG_CANNOT_CONVERT);
}

}  // namespace

int16_t src_fatal_code(int16_t status) {
    switch (status) {
    case 1: case 5: case 6: case 7: case 8: case 9: case 10: case 12:
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
    case TS_INTERNAL_CODE:
        msg_fatal(1, TS_MSG_MISSING_ITEM);
        break;
    case 2: msg_fatal(1, TS_MSG_CANNOT_OPEN); break;
    case 3: msg_fatal(1, TS_MSG_NO_MEMORY); break;
    case 28: msg_fatal(1, TS_MSG_BAD_NAME); break;
    case 29: msg_fatal(1, TS_MSG_CANNOT_CONVERT); break;
    default: break;
    }
    return status;
}

void src_install_fault_handler() { src_set_fault_handler(fault_to_fatal); }

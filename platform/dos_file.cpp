#include "platform/dos_file.h"

// Pin and equation legality: the pin list against the device, and every
// equation against what the device can do for its pin. A failed check
// reports and, for most checks, marks the equation refused, so that it gets
// no fuses; the run goes on and the counted error keeps the JEDEC file from
// being written. Each check arms the error recovery point itself.
#pragma once

#include <cstdint>

void check_pin_count();
void check_output_types();
void check_equation_kinds();
bool kind_supported(char kind, int16_t pin);
void check_equation(int16_t pin, char kind);

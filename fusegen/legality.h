// The legality checks between the intake of the equations and the fuse
// generation: the pin list against the device, the declared storage types,
// and every equation against what the device can do for its pin. A failing
// check reports its message and, for most checks, refuses the equation
// (attribute 2: no fuses are made for it); the run goes on, and an error
// keeps the JEDEC file from being written. Each check arms the error
// recovery point itself, so an error ends only that check.
#pragma once

#include <cstdint>

// Named pins against the pin count; VCC and GND pins of the pin list.
void check_pin_count();
// The declared storage types of every pin.
void check_output_types();
// The feedback analysis, then check_equation for every equation.
void check_equation_kinds();
void check_equation(int16_t pin, char kind);
// Whether the device supports an equation of that kind on that pin.
bool kind_supported(char kind, int16_t pin);

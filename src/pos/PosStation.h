#pragma once
// Whether this computer serves as a point of sale. Every till screen (the invoice, the
// return, the cash deposit and draw, the cashier's end of day) works on the session's
// terminal; without one they cannot open, and the user is told what to set and where.
namespace tallyra {

// True when the session has a terminal. Otherwise the message says what is missing; once
// it is answered, a user who may set it up finds the screen that is next: the terminals
// when none is defined yet, else the general settings (where the terminal is chosen).
bool PosStationReady();

}  // namespace tallyra

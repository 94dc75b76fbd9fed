// The server side of the SCPI load run (bench/scpi_load.py drives it): the real window
// (offscreen) on the simulated bench, the instruments behind their bounded-wait workers and
// counted at the device, both polled every 10 ms and both recording, with the SCPI server on a
// free port of 127.0.0.1 and the 5 ms probe of the user-interface thread.
//
// Prints "scpi port N" on stdout once it listens, then runs until its standard input ends (the
// driver closes it), and prints one line:
//   scpi-figures longest_gap_ms=N probes=N logger_accepted=N logger_lines=N meter_accepted=N
//                meter_lines=N files_whole=0|1
// longest_gap_ms: the longest pause of the 5 ms probe after the first second; the lines are the
// whole lines of each record file, the accepted answers those counted at the device (each makes
// one line). Exit 0, or 2 when the run could not be set up.
#pragma once

namespace vantrel::load {

// Needs a VantrelApplication.
int runScpi();

}  // namespace vantrel::load

#pragma once

#include <QStringList>
#include <QTextStream>

// kelvo-admin scale monitor DIR [--seconds N] [--count N]
//   reads the indicator of DIR/kelvo.ini's [Scale] section and prints each
//   reading on a line ("1560 kg 稳定", "4.139 kg 动态", "超载") and the line
//   going up and down; for N seconds, up to N readings, or until stopped.
// kelvo-admin scale simulate PROTOCOL (--pty | --tcp PORT) [--weight W]
//                            [--unit U] [--interval MS] [--faults F,…] [--seconds N]
//   an indicator in software: prints the port to set in [Scale] (a
//   pseudo-terminal's path, or the TCP port on 127.0.0.1) and sends a
//   vehicle driving on and off with the load W over and over; faults:
//   split, noise, corrupt.
// Both run an event loop (a QCoreApplication must exist). Returns the exit
// code: 0 done, 1 the settings or the line cannot work, 2 wrong arguments.
int RunScaleCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

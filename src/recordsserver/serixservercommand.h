#pragma once
// The command line of serixserver:
//   serixserver [--settings FILE] serve [--listen A] [--port P] [--base B] [--database D] [--idle S]
//                                       [--ready-file F] [--tls-cert PEM --tls-key PEM]
//   serixserver [--settings FILE] [--database D] local-setup
//   serixserver [--settings FILE] [--database D] user add EMAIL [--name N] [--centre C] [--roles R]
//                                                [--password-stdin] [--iterations N]
//   serixserver ... user passwd EMAIL [--password-stdin] [--iterations N]
//   serixserver ... user remove EMAIL

// Runs the command; the QCoreApplication must exist. Returns the exit status.
int RunSerixServerCommand();

#pragma once

class TSyncRun;

// The customers changed since the last run, with their main address and phones; each
// one's local code is sent back to the server.
void ImportClientes(TSyncRun &run);
// Replaces the local overdue receivables by the server's, for the customers known here.
void ImportReceber(TSyncRun &run);

#pragma once

// The one list of every client's once-only steps (clientsteps.h): repairs of
// stored data that earlier versions left wrong, each run once per client and
// again only when its database lacks the record (a new or upgraded database,
// a restore of older data). It is kept here, the lowest library that sees
// every step; a new step is one line at the end of the list, with a name
// that is never changed or reused.

// Installs the list; the program does it once at start-up, before the first
// client opens.
void InstallClientUpgradeSteps();

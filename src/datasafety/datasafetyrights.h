#pragma once

// The rights functions of data safety as the rights editors name them.
inline constexpr int kBackupMenuFunction = 48;     // "Datensicherungs-Menü"
inline constexpr int kBackupPathsFunction = 49;    // "Sicherungspfade einstellen"
inline constexpr int kFtpAccessFunction = 50;      // "FTP-Zugang einrichten"
inline constexpr int kRestoreFunction = 51;        // "Daten-Restauration"
inline constexpr int kReorganisationFunction = 52; // "Daten-Reorganisation"

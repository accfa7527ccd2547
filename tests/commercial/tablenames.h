/*
 * Header-only table file names held as QString constants; because they are inline variables, each
 * is defined once for the whole test program, however many files include it.
 */
#pragma once

#include <QString>

// The tables the commercial tests fill and read back, by their own names.
inline const QString kAngkopf = QStringLiteral("Angkopf.DB");
inline const QString kAngSatz = QStringLiteral("AngSatz.DB");
inline const QString kAuftkopf = QStringLiteral("Auftkopf.DB");
inline const QString kAuftsatz = QStringLiteral("Auftsatz.DB");
inline const QString kGSkopf = QStringLiteral("GSkopf.DB");
inline const QString kGSSatz = QStringLiteral("GSSatz.DB");
inline const QString kLSkopf = QStringLiteral("LSkopf.DB");
inline const QString kLSsatz = QStringLiteral("LSsatz.DB");
inline const QString kRechkopf = QStringLiteral("Rechkopf.DB");
inline const QString kRechsatz = QStringLiteral("Rechsatz.db");
inline const QString kArtikel = QStringLiteral("Artikel.DB");

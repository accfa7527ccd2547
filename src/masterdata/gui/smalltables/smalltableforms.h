#pragma once

struct TableFormDecl;

// The small tables of the menu "Einstellungen" (these lists, VAT rates,
// invoice dates, report intervals, head and foot texts) take the rights of
// the menu's function "Einstellungen-Menü": changing needs its "ändern",
// new rows "erzeugen", deleting "löschen".
inline constexpr int kSettingsFunction = 33;

// The five short lists that other records point to, each on a cursor of
// its own: payment terms, payment methods, units of measure, health
// insurers and banks. Append: the form starts on a new row (the bank
// fields' "&Neuer Eintrag"); otherwise on the last row.
TableFormDecl ZahlBedFormDecl();
TableFormDecl ZahlartFormDecl();
TableFormDecl MengEinhFormDecl();
TableFormDecl KrankenkasseFormDecl();
TableFormDecl BankenFormDecl();

void ShowZahlBedForm(bool append);
void ShowZahlartForm(bool append);
void ShowMengEinhForm(bool append);
void ShowKrankenkasseForm(bool append);
// Ends a pending edit of the shared bank table first, whose lists the other
// forms show.
void ShowBankenForm(bool append);

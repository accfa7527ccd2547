/*
 * Holds the two print settings, the report database alias and the invoice print source; each
 * scope's constructor saves the current value and sets its own, and its destructor restores the
 * saved one.
 */
#include "core/data/worktables/reportsource.h"

QString ReportDatabaseName = QStringLiteral("LumoDB");
int RgPrintSource = RgSourceInvoices;

ReportDatabaseScope::ReportDatabaseScope(const QString& alias) : m_previous(ReportDatabaseName) {
    ReportDatabaseName = alias;
}

ReportDatabaseScope::~ReportDatabaseScope() {
    ReportDatabaseName = m_previous;
}

RgPrintSourceScope::RgPrintSourceScope(int source) : m_previous(RgPrintSource) {
    RgPrintSource = source;
}

RgPrintSourceScope::~RgPrintSourceScope() {
    RgPrintSource = m_previous;
}

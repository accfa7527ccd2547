/*
 * Answers questions about QrFrmDef.DB rows and counts the document heads that use a form. Each
 * call works through a cursor of its own that is dropped when the call returns. FirstUserPrintForm
 * walks the form-type index, DefaultPrintFormOfKind maps document kinds onto it, and
 * CountDocumentsUsingPrintForm sums a filtered count over the ten head tables.
 */
#include "core/data/worktables/printforms.h"

#include "core/data/dbhelpers.h"
#include "platform/table/table.h"

namespace {

std::unique_ptr<table::Table> openPrintForms(const QString& index = {}) {
    return OpenTempTable(QStringLiteral("LumoDB"), QStringLiteral("QrFrmDef.DB"), index);
}

// The document heads that keep their print form in R_PrintFormNo.
const char* const kDocumentHeads[] = {
    "Angkopf.DB", "Auftkopf.DB", "LSkopf.DB", "Rechkopf.DB", "Gskopf.DB",
    "Rgvkopf.DB", "OpKopf.DB",   "ERKopf.DB", "OERkopf.DB",  "Bestkopf.DB",
};

} // namespace

int CountDocumentsUsingPrintForm(int formId) {
    const QString db = QStringLiteral("LumoDB");
    // For id 12001 the filter reads "R_PrintFormNo=12001", and each matching head record adds one.
    const QString filter = QStringLiteral("R_PrintFormNo=%1").arg(formId);
    int count = 0;
    for (const char* head : kDocumentHeads)
        count += CountRecordsFiltered(db, QString::fromLatin1(head), filter);
    return count;
}

bool PrintFormExists(int formId) {
    auto t = openPrintForms();
    return t->findKey({formId});
}

QString GetPrintFormComment(int formId) {
    auto t = openPrintForms();
    if (!t->findKey({formId}))
        return {};
    return GetFieldStrOrDefault(t->findField(QStringLiteral("Q_Comment")), QString());
}

int FirstUserPrintForm(int formType) {
    auto t = openPrintForms(QStringLiteral("Q_I_Formtype"));
    // Rows of one type follow each other in key order within the type index.
    t->findNearest({formType});
    for (; !t->eof(); t->next()) {
        if (GetFieldIntOrDefault(t->findField(QStringLiteral("Q_FormType")), 0) != formType)
            break;
        const table::Field& protect = t->field(QStringLiteral("Q_Protect"));
        // Unlike PrintFormsOfGroup, this treats a null Q_Protect as protected.
        if (!protect.isNull() && !protect.asBoolean())
            return GetFieldIntOrDefault(t->findField(QStringLiteral("QF_ID")), 0);
    }
    return 0;
}

int DefaultPrintFormOfKind(int docKind) {
    switch (docKind) {
    case 0:
        return FirstUserPrintForm(12000);
    case 1:
        return FirstUserPrintForm(13000);
    case 3:
        return FirstUserPrintForm(14000);
    case 4:
        return FirstUserPrintForm(40000);
    case 5:
        return FirstUserPrintForm(57000);
    case 6:
        return FirstUserPrintForm(76000);
    // Kind 2 and every unlisted kind fall back to the invoice type 10000.
    default:
        return FirstUserPrintForm(10000);
    }
}

bool SameFormType(int formIdA, int formIdB) {
    // Integer division: 12001 and 12099 share the hundred 120, while 12100 does not.
    return formIdA / 100 == formIdB / 100;
}

#include "printing/forms/printprotocol.h"

#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "platform/errors.h"

namespace {

int ask(const std::function<int(int)>& chooser, int formType) {
    if (!chooser)
        throw DbError(QStringLiteral("Für diesen Druck ist keine Formularauswahl vorgesehen."));
    return chooser(formType);
}

// A chosen id printing when `usable` holds; the choice is not shown at all
// when the client has no form of the type.
template <class Usable>
PrintLayout chosen(const std::function<int(int)>& chooser, int formType, Usable usable) {
    if (FirstUserPrintForm(formType) == 0)
        return PrintLayout::shipped();
    const int id = ask(chooser, formType);
    return usable(id) ? PrintLayout::form(id) : PrintLayout::none();
}

// The client's standard form of a type, the one its new documents get: its
// first user form, else the type's shipped layout.
PrintLayout standardOf(int formType) {
    const int first = FirstUserPrintForm(formType);
    return first != 0 ? PrintLayout::form(first) : PrintLayout::shipped();
}

// The stored form when it exists, else the type's first user form, else the
// shipped layout.
PrintLayout existingOrFirst(int id, int formType) {
    if (id != 0 && PrintFormExists(id))
        return PrintLayout::form(id);
    return standardOf(formType);
}

} // namespace

std::optional<PrintLayout> StoredDocumentLayout(int storedId, int formType) {
    if (!SameFormType(storedId, formType))
        return std::nullopt;
    // A form deleted since the document was written leaves it to the
    // standard form, not to the built-in layout.
    return PrintFormExists(storedId) ? PrintLayout::form(storedId) : standardOf(formType);
}

QString PrintLayout::layoutPath() const {
    return kind == Kind::Form ? LayoutFilePath(formId) : QString();
}

PrintLayout ResolvePrintLayout(const PrintButton& button, const PrintFormChoosers& choosers) {
    const int type = button.formType;
    const auto ofType = [type](int id) { return SameFormType(id, type); };
    switch (button.variant) {
    case PrintVariant::A:
        return chosen(choosers.choose, type, ofType);
    case PrintVariant::A2:
        return chosen(choosers.chooseForField, type, ofType);
    case PrintVariant::C:
        return chosen(choosers.choose, type, [](int id) { return PrintFormExists(id); });
    case PrintVariant::G:
        return chosen(choosers.choose, type, [](int id) { return id != 0; });
    case PrintVariant::D:
        if (const auto stored = StoredDocumentLayout(button.storedId, type))
            return *stored;
        return chosen(choosers.chooseForField, type, ofType);
    case PrintVariant::D2:
        return StoredDocumentLayout(button.storedId, type).value_or(standardOf(type));
    case PrintVariant::E: {
        if (button.printRun)
            return existingOrFirst(button.storedId, type);
        if (FirstUserPrintForm(type) == 0)
            return PrintLayout::shipped();
        const int id = ask(choosers.choose, type);
        return id == 0 ? PrintLayout::none() : existingOrFirst(id, type);
    }
    case PrintVariant::F:
        if (SameFormType(button.storedId, type))
            return PrintLayout::form(button.storedId);
        if (button.storedId == 0 && FirstUserPrintForm(type) == 0)
            return PrintLayout::shipped();
        return PrintLayout::none();
    }
    return PrintLayout::none();
}

PrintLayout DocumentPrintLayout(int storedId, int formType, const PrintLayout& runLayout) {
    return StoredDocumentLayout(storedId, formType).value_or(runLayout);
}

void RunPrintButton(const PrintButton& button, const PrintFormChoosers& choosers,
                    const std::function<void(const QString& layoutPath)>& entry) {
    const PrintLayout layout = ResolvePrintLayout(button, choosers);
    if (layout.prints())
        entry(layout.layoutPath());
}

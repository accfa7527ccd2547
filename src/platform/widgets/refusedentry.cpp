#include "platform/widgets/refusedentry.h"

#include "platform/table/table.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/dbspinedit.h"
#include "platform/widgets/fieldlink.h"

#include <QTextDocument>
#include <memory>
#include <unordered_map>

namespace widgets {

namespace {

// The flag lives with the table's handlers: a table gone takes it along,
// and another made at its address starts without one.
std::unordered_map<const table::Table*, std::weak_ptr<bool>>& refusedFlags() {
    static std::unordered_map<const table::Table*, std::weak_ptr<bool>> flags;
    return flags;
}

std::shared_ptr<bool> flagOf(const table::Table& t) {
    const auto it = refusedFlags().find(&t);
    return it == refusedFlags().end() ? nullptr : it->second.lock();
}

} // namespace

void TrackRefusedEntries(table::Table& t) {
    if (flagOf(t))
        return;
    auto flag = std::make_shared<bool>(false);
    refusedFlags()[&t] = flag;
    const auto clear = [flag](table::Table&) { *flag = false; };
    for (auto* done : {&t.afterPost, &t.afterCancel, &t.afterEdit, &t.afterInsert})
        *done += clear;
    t.postFailed += [flag](table::Table& self) { *flag = self.isEditing(); };
}

void NoteEntryRefused(table::Table& t) {
    TrackRefusedEntries(t);
    *flagOf(t) = t.isEditing();
}

bool EntryRefused(const table::Table& t) {
    const auto flag = flagOf(t);
    return flag && *flag && t.isEditing();
}

void DiscardTypedInput(QWidget& window) {
    for (DbEdit* edit : window.findChildren<DbEdit*>())
        if (edit->isModified()) {
            if (DbEdit::lastRefusal() == edit)
                DbEdit::lastRefusal() = nullptr;
            edit->link().refresh();
        }
    for (DbDateEdit* date : window.findChildren<DbDateEdit*>())
        if (date->isModified())
            date->link().refresh();
    for (DbMemo* memo : window.findChildren<DbMemo*>())
        if (memo->document()->isModified())
            memo->link().refresh();
    for (DbRichEdit* rich : window.findChildren<DbRichEdit*>())
        if (rich->document()->isModified())
            rich->link().refresh();
    for (DbSpinEdit* spin : window.findChildren<DbSpinEdit*>())
        if (spin->holdsTyping())
            spin->link().refresh();
}

} // namespace widgets

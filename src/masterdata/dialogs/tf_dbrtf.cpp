#include "masterdata/dialogs/tf_dbrtf.h"

#include "core/data/dbhelpers.h"
#include "core/files/programdirs.h"
#include "core/values/atsigns.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/userprompts.h"

#include <QMenu>
#include <QTextEdit>
#include <QToolBar>

using namespace Qt::StringLiterals;

TF_DbRtf::TF_DbRtf(QWidget* hostForm, widgets::DbRichEdit& richEdit, const QString& currencyField,
                   bool postRecord)
    : TRtfEditorBase(hostForm, Qt::Dialog | Qt::FramelessWindowHint), m_host(hostForm),
      m_link(richEdit.link()), m_currencyField(currencyField), m_postRecord(postRecord) {
    setObjectName(u"F_DbRtf"_s);
    if (hostForm)
        m_hostBounds = hostForm->window()->frameGeometry();
    popupMenu().setObjectName(u"PopupCalc"_s);
    m_berechnen = popupMenu().addAction(u"Berechnen"_s, this, &TF_DbRtf::Berechnen1Click);
    m_berechnen->setObjectName(u"Berechnen1"_s);
    addTextModuleItems();

    // Tool bar and editing area lie within the form's field, so that they
    // cover no other control; a field too low for both grows downwards.
    const int bar = toolBar().sizeHint().height();
    const QPoint origin = richEdit.mapToGlobal(QPoint(0, 0));
    setSmallBounds(QRect(origin, QSize(richEdit.width(), std::max(richEdit.height(), bar + 40))));
    setOverField(true);
    applySize();

    // Stored first: the record's rules may write the text while storing (an
    // article's description made of its names), and the editor starts on
    // that text, not on the one before it.
    table::Table& t = m_link.source().table();
    if (postRecord && t.isOpen() && t.isEditing())
        t.post();
    const table::Field* field = m_link.field();
    widgets::DbRichEdit::showValue(field ? field->asString() : QString(), *editor().document());
    if (!m_link.editable())
        showReadOnly(m_link.source().refusedByRights(widgets::EditAction::Edit)
                         ? u"Nur lesen: Ihnen fehlt das Recht, diesen Text zu ändern."_s
                         : u"Nur lesen: Dieser Text kann hier nicht geändert werden."_s);
    prepareFont();
    touchText();
    editor().document()->setModified(false);
    editor().document()->clearUndoRedoStacks();
}

QRect TF_DbRtf::largeBounds() const {
    return m_host && m_hostBounds.isValid() ? m_hostBounds : frameGeometry();
}

void TF_DbRtf::touchText() {
    table::Table& t = m_link.source().table();
    if (!t.isOpen() || !m_link.editable())
        return;
    if (!t.isEditing())
        m_link.source().startEdit();
    const bool modified = editor().document()->isModified();
    ApplyTabStops(*editor().document());
    editor().document()->setModified(modified);
}

void TF_DbRtf::commitText() {
    QTextDocument& document = *editor().document();
    if (!document.isModified() || !m_link.editable())
        return;
    document.setModified(false);
    m_link.write(widgets::DbRichEdit::valueOf(document));
}

bool TF_DbRtf::beforeClose() {
    commitText();
    return true;
}

void TF_DbRtf::afterEditing() {
    widgets::DataSource& source = m_link.source();
    if (!source.table().isOpen())
        return;
    // A post refused meanwhile (the window's close storing the text) has
    // been told: the record waits for its correction instead of being
    // refused a second time.
    if (m_postRecord && !widgets::EntryRefused(source.table()))
        source.refresh();
    else
        source.notifyRecordChanged();
}

void TF_DbRtf::PopupCalcPopup() {
    m_berechnen->setVisible(!m_currencyField.isEmpty());
    m_berechnen->setEnabled(m_link.editable());
}

void TF_DbRtf::refuseWriting() {
    // The refusal names the function and the right the user lacks.
    widgets::guarded(this, [this] {
        widgets::DataSource& source = m_link.source();
        table::Table& t = source.table();
        source.requireAllowed(t.state() == table::TableState::Insert || t.isEmpty()
                                  ? widgets::EditAction::Insert
                                  : widgets::EditAction::Edit);
    });
}

void TF_DbRtf::Textbausteinladen1Click() {
    const QString name = chooseFile(false, TextbstDir);
    if (!name.isEmpty())
        insertFile(name);
}

void TF_DbRtf::Textbausteinspeichern1Click() {
    const QString name = chooseFile(true, TextbstDir);
    if (!name.isEmpty())
        saveBlock(name);
}

void TF_DbRtf::Berechnen1Click() {
    table::Table& t = m_link.source().table();
    if (m_currencyField.isEmpty() || !t.isOpen())
        return;
    const QTextCursor caret = editor().textCursor();
    if (editor().document()->isModified()) {
        commitText();
        if (t.isEditing())
            t.post();
    }
    if (const std::optional<double> total = AtSignTotal(editor().toPlainText())) {
        m_link.source().startEdit();
        t.field(m_currencyField).setValue(*total);
        m_link.source().notifyRecordChanged();
    }
    touchText();
    editor().setTextCursor(caret);
}

void ShowRtfEditor(QWidget* hostForm, widgets::DbRichEdit& richEdit, const QString& currencyField,
                   bool postRecord) {
    TF_DbRtf(hostForm, richEdit, currencyField, postRecord).runModal();
}

void InstallRtfEditorOpener() {
    widgets::SetRichEditOpener([](widgets::DbRichEdit& richEdit) {
        // The record's rules may refuse its post at the end: said, not thrown
        // through the click that opened the editor.
        widgets::guarded(richEdit.window(), [&] {
            ShowRtfEditor(richEdit.window(), richEdit, richEdit.calcField(),
                          !richEdit.storedByForm());
        });
    });
}

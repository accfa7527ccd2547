/*
 * Builds the dialog that picks what the daily lists' period print prints, and the list view that
 * shows or prints a rich text. TF_SelPrintOptions works on a copy of the caller's options. It
 * restores its three boxes from the stored placement, then writes every toggle and each form
 * choice into that copy, and SelectDailyListPrintOptions copies it back only on OK. ShowListView
 * takes its text from a file or from the given bytes, fills the placeholders into a TF_ViewRtf,
 * then shows it modally, hands it to the hook set by SetListViewPrinter, or prints it on the
 * current printer.
 */
#include "operations/gui/dailylistprintdialogs.h"

#include "commercial/documents/textplaceholders.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/settings/formplacement.h"
#include "core/values/datetext.h"
#include "core/values/datetimevalue.h"
#include "platform/errors.h"
#include "platform/report/pagemodel.h"
#include "platform/report/printjob.h"
#include "platform/report/report.h"
#include "platform/richtext/rtf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A function-local static, so the hook exists on first use whatever the order of start-up; it
// starts empty, and an empty hook makes ShowListView print on the current printer.
ListViewPrinter& listViewPrinter() {
    static ListViewPrinter printer;
    return printer;
}

// The range label formats its dates through the application's own date text over a TDateTime, not
// through QDate::toString.
QString dateText(const QDate& d) {
    return DateToStrDMY(DateTimeOfDate(d));
}

} // namespace

TF_SelPrintOptions::TF_SelPrintOptions(const DailyListPrintOptions& start, const QDate& from,
                                       const QDate& to, QWidget* parent)
    : QDialog(parent), m_options(start) {
    setObjectName(u"TF_SelPrintOptions"_s);
    setWindowTitle(u"Druckoptionen wählen"_s);
    auto* layout = new QVBoxLayout(this);
    auto* range =
        new QLabel(u"Gewählter Zeitraum: "_s + dateText(from) + u" - "_s + dateText(to), this);
    range->setObjectName(u"Label1"_s);
    layout->addWidget(range);
    auto* grid = new QGridLayout;
    // addRow checks its box before the stored state is restored, so a box with no stored value
    // starts checked. A row whose edit name is empty stops after the box: the third row gets no
    // "Formular" button, and its comment pointer (none) is never written.
    auto addRow = [&](int row, const QString& name, const QString& caption, QCheckBox*& box,
                      const QString& button, const QString& edit, QLineEdit*& comment,
                      bool taglist) {
        box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(true);
        grid->addWidget(box, row, 0);
        if (edit.isEmpty())
            return;
        auto* choose = new QPushButton(u"Formular"_s, this);
        choose->setObjectName(button);
        choose->setAutoDefault(false);
        // taglist is captured by value, so each "Formular" button chooses the form of its own row:
        // true for the daily lists, false for the work reports.
        connect(choose, &QPushButton::clicked, this, [this, taglist] { chooseForm(taglist); });
        comment = new QLineEdit(this);
        comment->setObjectName(edit);
        comment->setReadOnly(true);
        comment->setMinimumWidth(220);
        grid->addWidget(choose, row, 1);
        grid->addWidget(comment, row, 2);
    };
    // Only a target for addRow's reference parameter on the third row, which has no comment field.
    QLineEdit* none = nullptr;
    addRow(0, u"CheckBox1"_s, u"Tageslisten drucken"_s, m_taglists, u"Button1"_s,
           u"EdFormTaglist"_s, m_taglistForm, true);
    addRow(1, u"CheckBox2"_s, u"Arbeitsberichte drucken"_s, m_workReports, u"Button2"_s,
           u"EdFormWorklist"_s, m_worklistForm, false);
    addRow(2, u"CheckBox3"_s, u"Zusatzformulare drucken"_s, m_extraForms, {}, {}, none, false);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(u"&OK"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto* cancel = new QPushButton(u"&Abbrechen"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Restore must come after all three boxes exist under their object names, because the stored
    // properties address them as "CheckBox1.checked" and so on.
    auto* storage = new FormStorage(this, kPlacementFile03, u"SelPrintOpt"_s);
    storage->setStoredProperties(
        {u"CheckBox1.checked"_s, u"CheckBox2.checked"_s, u"CheckBox3.checked"_s});
    storage->restore();
    // The options start from the boxes as they were last left.
    m_options.printTaglists = m_taglists->isChecked();
    m_options.printWorkReports = m_workReports->isChecked();
    m_options.printExtraForms = m_extraForms->isChecked();
    // The toggled slots are connected only after restore, and the restored states are read once
    // above. From here on, every click on a box is written straight into m_options.
    connect(m_taglists, &QCheckBox::toggled, this,
            [this](bool on) { m_options.printTaglists = on; });
    connect(m_workReports, &QCheckBox::toggled, this,
            [this](bool on) { m_options.printWorkReports = on; });
    connect(m_extraForms, &QCheckBox::toggled, this,
            [this](bool on) { m_options.printExtraForms = on; });
    // The form ids come from the start options, so a form chosen in an earlier run shows its
    // comment as soon as the dialog opens.
    showComments();
}

void TF_SelPrintOptions::chooseForm(bool taglist) {
    // The chooser opens at an offset of 10 and 40 pixels from the dialog's top left corner and
    // asks for the form type of the row: 25000 for daily lists, 35000 for work reports.
    const QPoint at = frameGeometry().topLeft();
    const int id = ChoosePrintForm(taglist ? 25000 : 35000, 0, at.x() + 10, at.y() + 40);
    (taglist ? m_options.taglistFormId : m_options.worklistFormId) = id;
    showComments();
}

void TF_SelPrintOptions::showComments() {
    // An id of 0 shows an empty field instead of looking up a comment.
    m_taglistForm->setText(
        m_options.taglistFormId != 0 ? GetPrintFormComment(m_options.taglistFormId) : QString());
    m_worklistForm->setText(
        m_options.worklistFormId != 0 ? GetPrintFormComment(m_options.worklistFormId) : QString());
}

bool SelectDailyListPrintOptions(DailyListPrintOptions& options, const QDate& from,
                                 const QDate& to) {
    // The dialog lives on the stack with the main window as parent; options is written only when
    // exec returns Accepted.
    TF_SelPrintOptions dialog(options, from, to, MainForm());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.options();
    return true;
}

TF_ViewRtf::TF_ViewRtf(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_ViewRtf"_s);
    setWindowTitle(u"Listenansicht"_s);
    auto* layout = new QVBoxLayout(this);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(u"Editor"_s);
    m_editor->setReadOnly(true);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_editor, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new QPushButton(u"&Schließen"_s, this);
    close->setObjectName(u"btnClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    layout->addLayout(row);
    resize(760, 560);
}

void TF_ViewRtf::load(const QByteArray& text, const TTemplateValues& values) {
    // The placeholders are filled into the raw bytes before readRtf parses them into the editor's
    // document, so they are replaced in the source text, not in the rendered text.
    richtext::readRtf(ExpandTemplateRichText(text, values), m_editor->document());
}

void TF_ViewRtf::print() {
    // The current printer, as the reports print; no progress window, no job
    // title. In a print run it joins the run's file.
    report::PrintSettings settings;
    settings.showProgress = false;
    // The editor's document is turned into a report document and printed with this dialog as
    // parent window; progress is switched off, and every other setting is left at its default.
    report::printDocument(report::documentOfText(*m_editor->document()), settings, this);
}

void ShowListView(const QString& caption, const QByteArray& source, const QString& fileName,
                  bool showIt, const TTemplateValues& values) {
    // A non-empty fileName wins: the whole content of the file replaces source, and source is then
    // unused.
    QByteArray text = source;
    if (!fileName.isEmpty()) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(u"Die Datei %1 kann nicht gelesen werden."_s.arg(fileName));
        text = file.readAll();
    }
    TF_ViewRtf view(MainForm());
    if (!caption.isEmpty())
        view.setWindowTitle(caption);
    // The view is placed below the main window even when it will only be printed.
    PlaceBelowMainForm(&view, 0, 0, 0);
    view.load(text, values);
    // Pending events are handled once after loading, before the view is shown modally or printed.
    QCoreApplication::processEvents();
    if (showIt) {
        view.exec();
        return;
    }
    // A set hook takes the view instead of the printer. The view is a local and is destroyed on
    // return, so the hook must be done with it within the call.
    if (const ListViewPrinter& printer = listViewPrinter()) {
        printer(view);
        return;
    }
    view.print();
}

ListViewPrinter SetListViewPrinter(ListViewPrinter printer) {
    // std::exchange installs the new hook and returns the old one, so the caller can put it back
    // later; an empty function brings back printing on the current printer.
    return std::exchange(listViewPrinter(), std::move(printer));
}

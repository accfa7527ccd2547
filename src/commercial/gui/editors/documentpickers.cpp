/*
 * Double-click pickers and the address pop-up commands for document heads. Each picker opens a
 * master-data picker placed near the main window or the control and returns false when it comes
 * back with 0. A chosen value is written only after EnsureEditOrInsert, inside CancelEditOnError.
 * The address commands are closures over the post flag, and each copies one address source into
 * the head it is given.
 */
#include "commercial/gui/editors/documentpickers.h"

#include "commercial/documents/documentsupport.h"
#include "commercial/documents/headaddresses.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/staffnames.h"
#include "core/data/timerworkpause.h"
#include "core/gui/placement.h"
#include "masterdata/adressrec.h"
#include "masterdata/dialogs/pickers.h"
#include "platform/table/table.h"

#include <QWidget>
#include <algorithm>

bool PickAdressIntoField(table::Field& field, bool postAfter, QString& sortField) {
    TimerWorkPause pause;
    table::Table& t = field.table();
    // A pending edit of the record is posted before the picker opens, so it is not mixed into the
    // address write that follows.
    if (t.isEditing())
        t.post();
    const QWidget* main = MainForm();
    // Without a main window the picker opens at 80, 0 on the screen.
    const int left = main ? main->frameGeometry().left() + 80 : 80;
    const int top = main ? main->frameGeometry().top() : 0;
    // The field holds an A_ID. AdressNrOfID turns it into the address number the picker starts at,
    // and the picker returns a number, or 0 for none.
    const int nr = SelectAdress(AdressNrOfID(field.asIntegerOr(0)), 360, left, top, sortField);
    if (nr == 0)
        return false;
    EnsureEditOrInsert(t);
    CancelEditOnError(t, [&] {
        field.setValue(AdressIDOfNr(nr));
        if (postAfter)
            t.post();
    });
    return true;
}

bool PickBetreuerIntoField(QWidget* control, table::Field& field) {
    TimerWorkPause pause;
    // Example: a control at screen x 300 gives left max(0, -100) = 0, so the picker never opens
    // past the left edge. A null control puts top at 0.
    const int left = std::max(0, GetEditScreenX(control) - 400);
    const int top = control ? GetEditScreenY(control) + control->height() : 0;
    const int nr = SelectPersonal(0, 200, left, top, {});
    if (nr == 0)
        return false;
    table::Table& t = field.table();
    EnsureEditOrInsert(t);
    CancelEditOnError(t, [&] {
        field.setValue(PersonalMatchOfNr(nr));
        t.post();
    });
    return true;
}

QList<THeadAddressCommand> HeadAddressCommands(bool post) {
    // Builds one command per further address; the index '0', '1' or '2' selects the first, second
    // or third.
    auto zusatz = [post](QChar index) {
        return [post, index](table::Table& head) { CopyZusatzAdresseToKopf(head, index, post); };
    };
    return {
        {QStringLiteral("Objektadresse übernehmen"),
         [post](table::Table& head) { CopyObjektAdresseToKopf(head, post); }},
        {QStringLiteral("Objekt-Korrespondenzanschrift übernehmen"),
         [post](table::Table& head) { CopyObjektRgAdresseToKopf(head, post); }},
        {QStringLiteral("Kundenadresse übernehmen"),
         [post](table::Table& head) { CopyKundenAdresseToKopf(head, post); }},
        {QStringLiteral("Anschrift aus Adressdatenbank"),
         [post](table::Table& head) {
             const QWidget* main = MainForm();
             QString sort = QStringLiteral("A_Nr");
             // The sort order starts at A_Nr on each run and is not kept between runs, unlike the
             // sortField of PickAdressIntoField.
             const int nr = SelectAdress(0, 360, main ? main->frameGeometry().left() + 80 : 80,
                                         main ? main->frameGeometry().top() : 0, sort);
             if (nr != 0)
                 CopyAdressbuchAdresseToKopf(head, nr, post);
         }},
        {QStringLiteral("Zusatzadresse1 übernehmen"), zusatz(u'0')},
        {QStringLiteral("Zusatzadresse2 übernehmen"), zusatz(u'1')},
        {QStringLiteral("Zusatzadresse3 übernehmen"), zusatz(u'2')},
    };
}

bool PickZahlbedIntoHead(table::Table& head, int left, int top) {
    int id = FieldInt(head, QStringLiteral("R_ZahlBedID"));
    // id comes back as the chosen term. The head is posted only when both the choice and the copy
    // succeed, so a failed copy leaves the head unposted.
    if (!SelectZahlBed(id, left, top))
        return false;
    if (!ApplyZahlbedToKopf(id, head))
        return false;
    head.post();
    return true;
}

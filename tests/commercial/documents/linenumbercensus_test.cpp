// Which fields name an activity or an article by its number is known from
// what the program writes, not only from the fields' names: an activity and
// an article with numbers found nowhere else go onto the lines of every
// paper through the program's own writers (the editors' fills, the offer
// calculation, the copies between papers, the conversion of standard
// invoices, the recurring run, the invoice run and the hand-over to the open
// items, with the stock they book), and every field of every table that then
// holds one of the numbers must be one the map of master fields declares
// for that master, or one it names as naming no master. A writer that puts
// the number into a field the map does not know fails here.
//
// After both are renumbered, the papers that went out before (printed
// invoices, credit notes, offers, orders and delivery notes, open items, an
// archived one) keep the old numbers; every copy of lines from them onto a
// paper still to be worked names the new ones, as does every line such a
// paper had already.
#include "commercial/billing/rgvconversion.h"
#include "commercial/billing/rgvediting.h"
#include "commercial/documents/creditnoteediting.h"
#include "commercial/documents/deliverynotes.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/offercalc.h"
#include "commercial/documents/offerediting.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "commercial/recurringbillingfixture.h"
#include "core/data/cascadesteps.h"
#include "core/data/masterrules/linemasters.h"
#include "core/data/masterrules/livelines.h"
#include "core/data/masterrules/masterfields.h"
#include "core/files/programdirs.h"
#include "datasafety/autobackup.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"
#include "dbstructure/tableschemas.h"

#include <QDir>
#include <QSet>
#include <map>

namespace linenumbercensus {
namespace {

using namespace Qt::StringLiterals;
using recurringtest::d;
using table::Table;

constexpr int kActivityId = 90;
constexpr int kActivityNr = 48611;
constexpr int kArticleId = 91;
const QString kArticleNo = u"Q7X9Z"_s;
const QString kActivity = u"TabTaetig"_s;
const QString kArticle = u"TabArtikel"_s;

QString keyOf(const QString& file, const QString& field) {
    return dbstructure::TableLookupKey(file) + u'.' + field.toLower();
}

// The master whose number a stored value is: the activity's as a number, as
// a text of its digits or leading a text; the article's as a text.
QString masterNamedBy(const table::Field& f) {
    if (f.isNull())
        return {};
    switch (f.type()) {
    case table::FieldType::String:
    case table::FieldType::Memo: {
        const QString text = f.asStringOr(QString()).trimmed();
        if (text.compare(kArticleNo, Qt::CaseInsensitive) == 0)
            return kArticle;
        return LeadingNumberOf(text) == kActivityNr ? kActivity : QString();
    }
    case table::FieldType::Integer:
    case table::FieldType::AutoInc:
    case table::FieldType::Smallint:
    case table::FieldType::Float:
    case table::FieldType::Currency:
        return f.asFloatOr(0) == kActivityNr ? kActivity : QString();
    default:
        return {};
    }
}

class LineNumberCensus : public recurringtest::RecurringBilling {
protected:
    void SetUp() override {
        RecurringBilling::SetUp();
        // The conversion's marker goes into the program directory.
        m_savedProgramDir = ProgramDir;
        QDir().mkpath(path(u"prog"_s));
        SetProgramDir(path(u"prog"_s));
        setCompanyField(u"F_FormatNrRg"_s, u"RE-00000"_s);
        setCompanyField(u"F_NextNrRg"_s, 1);
        setCompanyField(u"F_AutoSichernOP"_s, false);
        m_savedBackup = AutoBackupServiceRegistry();
        AutoBackupServiceRegistry() = {[] { return true; }, [](const QString&) {}};
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, kActivityId},
                                {u"T_Nr"_s, kActivityNr},
                                {u"T_Match"_s, u"TREPPE"_s},
                                {u"T_TextTour"_s, u"Treppenhaus wischen"_s},
                                {u"T_BasisEinheit"_s, u"Std"_s},
                                {u"T_BasisPreis"_s, 25.0},
                                {u"T_BasisMinuten"_s, 30.0}});
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, kArticleId},
                                 {u"A_ObjID"_s, 0},
                                 {u"A_ArtNo"_s, kArticleNo},
                                 {u"A_Bezeich1"_s, u"Sauger"_s},
                                 {u"A_Bestandsfuehrung"_s, true},
                                 {u"A_Lagermenge"_s, 100.0},
                                 {u"A_EkPreis"_s, 3.0},
                                 {u"A_Preis1"_s, 5.0},
                                 {u"A_Mwst"_s, 1}});
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1},
                                 {u"TS_Objekt"_s, 500},
                                 {u"TS_Taetigkeit"_s, kActivityNr},
                                 {u"TS_Modus"_s, 1}});
        // A standard invoice of an earlier version, with a line of each.
        int id = 0;
        for (const auto& [posTyp, srcId, srcNr] :
             {std::tuple{0, kArticleId, kArticleNo},
              std::tuple{1, kActivityId, QString::number(kActivityNr)}})
            addRow(u"ORgDef.db"_s, {{u"T_ID"_s, ++id},
                                    {u"T_ObjektNr"_s, 500},
                                    {u"T_Nr"_s, 1},
                                    {u"T_Pos"_s, id},
                                    {u"T_PosTyp"_s, posTyp},
                                    {u"T_SrcID"_s, srcId},
                                    {u"T_SrcNr"_s, srcNr},
                                    {u"T_Menge"_s, 1.0},
                                    {u"T_Epreis"_s, 10.0}});
        OpenRechnungTables(*dm, false);
        for (Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    void TearDown() override {
        CloseRechnungTables(*dm);
        AutoBackupServiceRegistry() = m_savedBackup;
        ProgramDir = m_savedProgramDir;
        RecurringBilling::TearDown();
    }

    // A paper of object 500 whose lines the program fills from the article
    // and the activity, through the shared objects as the editors do.
    void paper(const QString& headFile, Table& head, Table& lines, int id, const QString& nr,
               const std::function<bool(Table&, int)>& fillArticle,
               const std::function<bool(Table&, int)>& fillActivity,
               const recurringtest::Values& more = {}) {
        emptyHead(headFile, head, id, nr, more);
        Table& l = shared(lines);
        for (const auto& [fill, key] :
             {std::pair{fillArticle, kArticleId}, std::pair{fillActivity, kActivityId}}) {
            l.append();
            l.field(u"S_Ref"_s).setValue(id);
            l.field(u"S_Menge"_s).setValue(2.0);
            ASSERT_TRUE(fill(l, key)) << nr.toStdString();
            l.post();
        }
    }
    // The fills of every editor: a line takes the article or the activity.
    static bool article(Table& l, int id) { return FillLineFromArtikel(l, id); }
    static bool activity(Table& l, int id) { return FillLineFromTaetigkeit(l, id); }
    // A new head of object 500 to fill or copy into, the shared head object on it.
    Table& emptyHead(const QString& headFile, Table& head, int id, const QString& nr,
                     const recurringtest::Values& more = {}) {
        recurringtest::Values values{
            {u"R_ID"_s, id}, {u"R_Nr"_s, nr}, {u"R_ObjektNr"_s, 500}, {u"R_KundenNr"_s, 100}};
        values.append(more);
        addRow(headFile, values);
        Table& h = shared(head);
        EXPECT_TRUE(h.locate({u"R_ID"_s}, {id}));
        return h;
    }

    // Every field of every table holding one of the numbers, as "file.field"
    // by the master it names.
    QHash<QString, QSet<QString>> fieldsHoldingTheNumbers() {
        QHash<QString, QSet<QString>> found;
        auto db = table::aliases::database(datatest::kDb);
        for (const table::TableDef& def :
             dbstructure::TableSchemas::builtIn().creationDefs(dbstructure::Database::Client)) {
            if (!db->exists(def.name))
                continue;
            auto t = open(def.name);
            for (t->first(); !t->eof() && !t->isEmpty(); t->next())
                for (int i = 0; i < t->fieldCount(); ++i) {
                    const QString master = masterNamedBy(t->field(i));
                    if (!master.isEmpty())
                        found[master].insert(keyOf(def.name, t->field(i).name()));
                }
        }
        return found;
    }

    // The heads of the papers whose lines are still to be worked, by line file.
    static std::map<QString, QSet<int>> liveHeads() {
        std::map<QString, QSet<int>> live;
        for (const PaperLines& lines : LivePaperLines())
            live[QString::fromLatin1(lines.file)] = lines.liveHeads();
        return live;
    }
    // Every head that has lines, by line file.
    std::map<QString, QSet<int>> allHeads() {
        std::map<QString, QSet<int>> all;
        for (const PaperLines& lines : LivePaperLines()) {
            auto t = open(QString::fromLatin1(lines.file));
            for (t->first(); !t->eof() && !t->isEmpty(); t->next())
                all[QString::fromLatin1(lines.file)].insert(FieldInt(*t, u"S_Ref"_s));
        }
        return all;
    }
    // The master's number stored under a new one, the question answered Yes.
    void renumber(const QString& object, const QString& keyField, int key,
                  const QString& numberField, const QVariant& to) {
        presenter.answers = {true};
        Table& t = shared(object);
        ASSERT_TRUE(t.locate({keyField}, {key}));
        t.edit();
        t.field(numberField).setValue(to);
        t.post();
        ASSERT_EQ(t.field(numberField).value(), to);
    }
    // The numbers on the lines of file (of the head id; every head for 0).
    QSet<QString> numbersOn(const QString& file, int id = 0, const QString& alias = u"LumoDB"_s) {
        QSet<QString> numbers;
        auto t = open(file, alias);
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (id == 0 || FieldInt(*t, u"S_Ref"_s) == id)
                numbers.insert(FieldText(*t, u"S_SrcNr"_s).trimmed());
        return numbers;
    }
    // The article of object 5's stock that the stock bookings made of the central one.
    int objectArticleId() {
        auto t = open(u"Artikel.DB"_s);
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (FieldInt(*t, u"A_ObjID"_s) == 5)
                return FieldInt(*t, u"A_ID"_s);
        return 0;
    }
    static std::string sorted(const QSet<QString>& numbers) {
        QStringList list = numbers.values();
        list.sort();
        return list.join(u' ').toStdString();
    }
    // The final number the booking gave invoice id.
    QString invoiceNr(int id) {
        auto t = open(u"Rechkopf.DB"_s);
        EXPECT_TRUE(t->locate({u"R_ID"_s}, {id}));
        return FieldText(*t, u"R_Nr"_s);
    }

private:
    AutoBackupService m_savedBackup;
    QString m_savedProgramDir;
};

TEST_F(LineNumberCensus, EveryFieldTheProgramWritesAMastersNumberIntoIsDeclared) {
    // The conversion replaces every template: first.
    {
        TRgvConversion conversion;
        conversion.Run(1);
    }
    // Every paper's lines, from the editors' fills and the offer calculation's.
    const recurringtest::Values invoice{{u"R_Selected"_s, true}, {u"R_DatumDruck"_s, d(10, 3)}};
    paper(u"Rechkopf.DB"_s, dm->TabRechKopf(), dm->TabRechSatz(), 1, u"*000001"_s, article,
          activity, invoice);
    paper(u"GSkopf.DB"_s, dm->TabGsKopf(), dm->TabGsSatz(), 2, u"GS-2"_s, article, activity);
    paper(u"Angkopf.DB"_s, dm->TabAngKopf(), dm->TabAngSatz(), 3, u"AN-3"_s,
          FillOfferLineFromArtikel, FillOfferLineFromTaetigkeit);
    paper(u"Angkopf.DB"_s, dm->TabAngKopf(), dm->TabAngSatz(), 4, u"AN-4"_s,
          FillCalcLineFromArtikel, FillCalcLineFromTaetigkeit);
    paper(u"Auftkopf.DB"_s, dm->TabAuftKopf(), dm->TabAuftSatz(), 5, u"AU-5"_s, article, activity);
    paper(u"LSkopf.DB"_s, dm->TabLSKopf(), dm->TabLSSatz(), 6, u"LS-6"_s, article, activity);
    paper(u"Rgvkopf.DB"_s, dm->TabRgvKopf(), dm->TabRgvSatz(), 7, u"RV-7"_s, article, activity,
          {{u"R_Intervall"_s, 20}});

    // The copies between papers.
    const TNumberedHeadKind order{TDocKind::Auftrag, false, 12, TLineCopyTarget::Auftrag};
    EXPECT_EQ(
        CopyIntoNumberedDocument(order, TDocSource::Angebot, u"AN-3"_s,
                                 emptyHead(u"Auftkopf.DB"_s, dm->TabAuftKopf(), 11, u"AU-11"_s),
                                 dm->TabAuftSatz()),
        2);
    EXPECT_EQ(CopyIntoDeliveryNote(TDocSource::Auftrag, u"AU-5"_s,
                                   emptyHead(u"LSkopf.DB"_s, dm->TabLSKopf(), 12, u"LS-12"_s),
                                   dm->TabLSSatz()),
              2);
    EXPECT_EQ(
        CopyIntoInvoice(TDocSource::Lieferschein, u"LS-6"_s,
                        emptyHead(u"Rechkopf.DB"_s, dm->TabRechKopf(), 13, u"*000013"_s, invoice),
                        dm->TabRechSatz()),
        2);
    EXPECT_EQ(CopyIntoRgv(TDocSource::Rechnung, u"*000001"_s,
                          emptyHead(u"Rgvkopf.DB"_s, dm->TabRgvKopf(), 14, u"RV-14"_s),
                          dm->TabRgvSatz()),
              2);

    // The recurring run bills the templates, then the invoices are booked
    // and handed to the open items; a credit note takes an open item.
    ASSERT_GE(runMarch(), 1);
    for (Table* t : dm->tables())
        RefreshIfActive(*t);
    presenter.answers = {true, false};
    TInvoiceRunHooks hooks;
    ASSERT_TRUE(BookMarkedInvoices(*dm, hooks));
    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, d(31, 12, 2030));
    auto item = open(u"OpKopf.DB"_s);
    item->first();
    ASSERT_FALSE(item->isEmpty());
    EXPECT_GT(CopyInvoiceIntoGutschrift(TDocSource::OpRechnung, FieldText(*item, u"R_Nr"_s),
                                        emptyHead(u"GSkopf.DB"_s, dm->TabGsKopf(), 15, u"GS-15"_s),
                                        dm->TabGsSatz()),
              0);

    QSet<QString> declared;
    for (const MasterField& f : MasterFields())
        declared.insert(f.master + u':' + keyOf(f.file, f.field));
    QSet<QString> noMaster;
    for (const FieldNamingNoMaster& f : FieldsNamingNoMaster())
        noMaster.insert(keyOf(f.file, f.field));
    const QHash<QString, QSet<QString>> found = fieldsHoldingTheNumbers();
    const QHash<QString, QString> own{{kActivity, keyOf(u"Taetig.DB"_s, u"T_Nr"_s)},
                                      {kArticle, keyOf(u"Artikel.DB"_s, u"A_ArtNo"_s)}};
    QStringList undeclared;
    for (const QString& master : {kActivity, kArticle})
        for (const QString& field : found.value(master))
            if (field != own.value(master) && !declared.contains(master + u':' + field) &&
                !noMaster.contains(field))
                undeclared << master + u": "_s + field;
    undeclared.sort();
    EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(u", "_s).toStdString();

    // The writers ran: every paper's lines hold both numbers.
    for (const QString& master : {kActivity, kArticle})
        for (const char* lines : {"RechSatz.DB", "GsSatz.DB", "AngSatz.DB", "AuftSatz.DB",
                                  "LSsatz.DB", "RgvSatz.DB", "OpSatz.DB"})
            EXPECT_TRUE(
                found.value(master).contains(keyOf(QString::fromLatin1(lines), u"S_SrcNr"_s)))
                << master.toStdString() << " " << lines;
}

TEST_F(LineNumberCensus, EveryLineStillToBeWorkedNamesTheRenumberedMastersByTheirNewNumbers) {
    const QString oldActivity = QString::number(kActivityNr);
    const QString newActivity = QString::number(kActivityNr + 1);
    const QString newArticle = u"R8Y0A"_s;
    // The papers that go out before the renumber. Invoices 1 and 8 go to the
    // open items, 8 on to the archive; 9, dated after the hand-over's
    // limit, stays a booked invoice.
    for (const auto& [id, date] : {std::pair{1, d(10, 3)}, {8, d(10, 3)}, {9, d(10, 3, 2031)}})
        paper(u"Rechkopf.DB"_s, dm->TabRechKopf(), dm->TabRechSatz(), id, u"*00000%1"_s.arg(id),
              article, activity, {{u"R_Selected"_s, true}, {u"R_DatumDruck"_s, date}});
    paper(u"GSkopf.DB"_s, dm->TabGsKopf(), dm->TabGsSatz(), 2, u"GS-2"_s, article, activity);
    paper(u"Angkopf.DB"_s, dm->TabAngKopf(), dm->TabAngSatz(), 3, u"AN-3"_s,
          FillOfferLineFromArtikel, FillOfferLineFromTaetigkeit);
    paper(u"Auftkopf.DB"_s, dm->TabAuftKopf(), dm->TabAuftSatz(), 5, u"AU-5"_s, article, activity);
    paper(u"LSkopf.DB"_s, dm->TabLSKopf(), dm->TabLSSatz(), 6, u"LS-6"_s, article, activity);
    // A delivery note the recurring run bills, with the template of the object.
    paper(u"LSkopf.DB"_s, dm->TabLSKopf(), dm->TabLSSatz(), 10, u"LS-10"_s, article, activity,
          {{u"R_AutoLS"_s, true}});
    paper(u"Rgvkopf.DB"_s, dm->TabRgvKopf(), dm->TabRgvSatz(), 7, u"RV-7"_s, article, activity,
          {{u"R_Intervall"_s, 20}});
    setRow(u"GSkopf.DB"_s, u"R_ID"_s, 2, {{u"R_Buchung"_s, 1}, {u"R_Drucke"_s, 1}});
    for (const auto& [file, id] :
         {std::pair{"Angkopf.DB", 3}, {"Auftkopf.DB", 5}, {"LSkopf.DB", 6}, {"LSkopf.DB", 10}})
        setRow(QString::fromLatin1(file), u"R_ID"_s, id, {{u"R_Drucke"_s, 1}});
    {
        // The customer's order delivered in full.
        auto lines = open(u"AuftSatz.DB"_s);
        for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
            lines->edit();
            lines->field(u"S_MengeGeliefert"_s).setValue(lines->field(u"S_Menge"_s).value());
            lines->post();
        }
    }
    for (Table* t : dm->tables())
        RefreshIfActive(*t);
    presenter.answers = {true, false};
    TInvoiceRunHooks hooks;
    ASSERT_TRUE(BookMarkedInvoices(*dm, hooks));
    const QString openItem = invoiceNr(1), archived = invoiceNr(8), printed = invoiceNr(9);
    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, d(31, 12, 2030));
    {
        auto items = open(u"OpKopf.DB"_s);
        for (items->first(); !items->eof() && !items->isEmpty(); items->next()) {
            items->edit();
            items->field(u"R_Selected"_s).setValue(FieldText(*items, u"R_Nr"_s) == archived);
            items->post();
        }
        ArchiveConnection connection;
        ASSERT_EQ(MoveSelectedDocuments(connection, ArchiveTablesOf(ArchiveFamily::OpenItems))
                      .movedIds.size(),
                  1);
    }
    for (Table* t : dm->tables())
        RefreshIfActive(*t);
    // A credit note still to be worked, taken from an open item before the renumber.
    EXPECT_EQ(CopyInvoiceIntoGutschrift(TDocSource::OpRechnung, openItem,
                                        emptyHead(u"GSkopf.DB"_s, dm->TabGsKopf(), 20, u"GS-20"_s),
                                        dm->TabGsSatz()),
              2);

    renumber(kActivity, u"T_ID"_s, kActivityId, u"T_Nr"_s, kActivityNr + 1);
    // The article in every stock: the object's, which its lines' stock
    // bookings made, too, so that no record holds an old number.
    const int objectArticle = objectArticleId();
    ASSERT_NE(objectArticle, 0);
    renumber(kArticle, u"A_ID"_s, kArticleId, u"A_ArtNo"_s, newArticle);
    dm->FilterArtikelByObjId(5);
    renumber(kArticle, u"A_ID"_s, objectArticle, u"A_ArtNo"_s, newArticle);
    dm->FilterArtikelByObjId(0);
    const std::map<QString, QSet<int>> liveAtRenumber = liveHeads();
    const std::map<QString, QSet<int>> atRenumber = allHeads();
    for (Table* t : dm->tables())
        RefreshIfActive(*t);

    // The papers that went out keep the old numbers; every copy of lines
    // from them onto a new paper follows.
    const QSet<QString> old{oldActivity, kArticleNo};
    for (const auto& [file, alias] : {std::pair{"OpSatz.DB", "LumoDB"},
                                      {"RechSatz.DB", "AblageDB"},
                                      {"RechSatz.DB", "LumoDB"},
                                      {"GsSatz.DB", "LumoDB"},
                                      {"AngSatz.DB", "LumoDB"},
                                      {"AuftSatz.DB", "LumoDB"},
                                      {"LSsatz.DB", "LumoDB"}})
        EXPECT_TRUE(
            numbersOn(QString::fromLatin1(file), 0, QString::fromLatin1(alias)).contains(old))
            << "the source keeps the old numbers: " << file << " " << alias;
    struct Copy {
        const char* what;
        const char* headFile;
        int id;
        std::function<int(Table& head)> copy;
    };
    const TNumberedHeadKind order{TDocKind::Auftrag, false, 12, TLineCopyTarget::Auftrag};
    const TNumberedHeadKind offer{};
    const QList<Copy> copies{
        {"credit note from an open item", "GSkopf.DB", 21,
         [&](Table& h) {
             return CopyInvoiceIntoGutschrift(TDocSource::OpRechnung, openItem, h, dm->TabGsSatz());
         }},
        {"credit note from a printed invoice", "GSkopf.DB", 22,
         [&](Table& h) {
             return CopyInvoiceIntoGutschrift(TDocSource::Rechnung, printed, h, dm->TabGsSatz());
         }},
        {"credit note from the archive", "GSkopf.DB", 23,
         [&](Table& h) {
             return CopyInvoiceIntoGutschrift(ArchiveSource(TDocSource::Rechnung), archived, h,
                                              dm->TabGsSatz());
         }},
        {"invoice from a printed delivery note", "Rechkopf.DB", 24,
         [&](Table& h) {
             return CopyIntoInvoice(TDocSource::Lieferschein, u"LS-6"_s, h, dm->TabRechSatz());
         }},
        {"invoice from a printed credit note", "Rechkopf.DB", 25,
         [&](Table& h) {
             return CopyIntoInvoice(TDocSource::Gutschrift, u"GS-2"_s, h, dm->TabRechSatz());
         }},
        {"order from a printed offer", "Auftkopf.DB", 26,
         [&](Table& h) {
             return CopyIntoNumberedDocument(order, TDocSource::Angebot, u"AN-3"_s, h,
                                             dm->TabAuftSatz());
         }},
        {"offer from an order delivered in full", "Angkopf.DB", 27,
         [&](Table& h) {
             return CopyIntoNumberedDocument(offer, TDocSource::Auftrag, u"AU-5"_s, h,
                                             dm->TabAngSatz());
         }},
        {"template from an order delivered in full", "Rgvkopf.DB", 28,
         [&](Table& h) {
             return CopyIntoRgv(TDocSource::Auftrag, u"AU-5"_s, h, dm->TabRgvSatz());
         }},
        {"delivery note from the archive", "LSkopf.DB", 29,
         [&](Table& h) {
             return CopyIntoDeliveryNote(ArchiveSource(TDocSource::Rechnung), archived, h,
                                         dm->TabLSSatz());
         }},
        {"delivery note from a printed invoice", "LSkopf.DB", 30,
         [&](Table& h) {
             return CopyIntoDeliveryNote(TDocSource::Rechnung, printed, h, dm->TabLSSatz());
         }},
    };
    const std::map<QString, Table*> headObjects{
        {u"GSkopf.DB"_s, &dm->TabGsKopf()},     {u"Rechkopf.DB"_s, &dm->TabRechKopf()},
        {u"Auftkopf.DB"_s, &dm->TabAuftKopf()}, {u"Angkopf.DB"_s, &dm->TabAngKopf()},
        {u"Rgvkopf.DB"_s, &dm->TabRgvKopf()},   {u"LSkopf.DB"_s, &dm->TabLSKopf()}};
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.what);
        const QString file = QString::fromLatin1(c.headFile);
        recurringtest::Values dated;
        if (file == u"Rechkopf.DB"_s)
            dated = {{u"R_DatumDruck"_s, d(12, 3)}};
        EXPECT_EQ(c.copy(emptyHead(file, *headObjects.at(file), c.id, u"N-%1"_s.arg(c.id), dated)),
                  2);
    }
    // The recurring run bills the template and the printed delivery note.
    ASSERT_GE(runMarch(), 1);

    // Lines of papers still to be worked at the renumber or made since, of
    // templates and of standard invoices: each names the record its kind and
    // key name by the number the record has now; one that names none
    // carries no number a renumber left.
    std::map<std::pair<LineMaster, int>, QString> numberNow;
    for (const auto& [master, file, key, field] :
         {std::tuple{LineMaster::Activity, "Taetig.DB", "T_ID", "T_Nr"},
          {LineMaster::Article, "Artikel.DB", "A_ID", "A_ArtNo"}}) {
        auto t = open(QString::fromLatin1(file));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            numberNow[{master, FieldInt(*t, QString::fromLatin1(key))}] =
                FieldText(*t, QString::fromLatin1(field)).trimmed();
    }
    QStringList wrong;
    const auto check = [&](const QString& where, int posTyp, int origin, int key,
                           const QString& number) {
        const auto now = numberNow.find({MasterOfLine(posTyp, origin), key});
        if (now != numberNow.end() ? !number.isEmpty() && number != now->second
                                   : old.contains(number))
            wrong << where + u": "_s + number;
    };
    const auto checkLine = [&](Table& line, const QString& where) {
        check(where, FieldInt(line, u"S_PosTyp"_s, linecodes::FreeLine),
              FieldInt(line, u"S_Origin"_s), FieldInt(line, u"S_MatID"_s),
              FieldText(line, u"S_SrcNr"_s).trimmed());
    };
    for (const auto& [file, live] : liveHeads()) {
        const QSet<int> before = atRenumber.count(file) ? atRenumber.at(file) : QSet<int>();
        const QSet<int> liveBefore =
            liveAtRenumber.count(file) ? liveAtRenumber.at(file) : QSet<int>();
        auto t = open(file);
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            const int head = FieldInt(*t, u"S_Ref"_s);
            if (live.contains(head) && (!before.contains(head) || liveBefore.contains(head)))
                checkLine(*t, u"%1 %2"_s.arg(file).arg(head));
        }
    }
    auto templates = open(u"RgvSatz.DB"_s);
    for (templates->first(); !templates->eof() && !templates->isEmpty(); templates->next())
        checkLine(*templates, u"RgvSatz.DB %1"_s.arg(FieldInt(*templates, u"S_Ref"_s)));
    auto standard = open(u"ORgDef.db"_s);
    for (standard->first(); !standard->eof() && !standard->isEmpty(); standard->next())
        check(u"ORgDef.db"_s, FieldInt(*standard, u"T_PosTyp"_s, linecodes::FreeLine), 0,
              FieldInt(*standard, u"T_SrcID"_s), FieldText(*standard, u"T_SrcNr"_s).trimmed());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u", "_s).toStdString();
    // Every copy and the credit note taken before wrote lines that name both.
    for (const auto& [file, id] : {std::pair{"GsSatz.DB", 20},
                                   {"GsSatz.DB", 21},
                                   {"GsSatz.DB", 22},
                                   {"GsSatz.DB", 23},
                                   {"RechSatz.DB", 24},
                                   {"RechSatz.DB", 25},
                                   {"AuftSatz.DB", 26},
                                   {"AngSatz.DB", 27},
                                   {"RgvSatz.DB", 28},
                                   {"LSsatz.DB", 29},
                                   {"LSsatz.DB", 30}})
        EXPECT_EQ(sorted(numbersOn(QString::fromLatin1(file), id)),
                  sorted({newActivity, newArticle}))
            << file << " " << id;
}

} // namespace
} // namespace linenumbercensus

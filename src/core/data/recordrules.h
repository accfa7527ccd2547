#pragma once

#include "core/data/numbers/keptnumbers.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class TDataModule1;

namespace table {
class Field;
class Table;
} // namespace table

// The record rules of the data module's shared table objects, described per
// table as data (key, number, proposal, stamps, dependent tables) and bound
// to the objects' events by one mechanism. A renumber or delete cascade runs
// in the same transaction as the record's own post or delete: when any step
// fails, nothing is changed and the record keeps its state.

// What a cascade does with a dependent row that holds the master's value.
enum class CascadeAction {
    Replace, // the old number becomes the new one (renumber)
    SetZero, // the reference is cleared (delete)
    Delete,  // the row is deleted (delete)
    // The rows are deleted through the shared table object named in `refresh`,
    // so that its own delete rules run; a row they keep makes the whole delete fail.
    DeleteThroughShared,
};

// A test of a row a cursor stands on.
using RowTest = std::function<bool(table::Table& row)>;

struct CascadeStep {
    QString file;  // dependent table file
    QString field; // the field that holds the master's number or key
    CascadeAction action = CascadeAction::Replace;
    bool byKey = false; // matches the master's key instead of its number
    QString line;       // message-list line after the step; empty: none
    QString refresh;    // shared table object shown with the rows; refreshed when open
    bool counts = true; // part of the dependant count that decides the question and cascade
    // DeleteThroughShared: why the delete fails when a row is kept; empty: a general text.
    QString keptText;
    // The rows of the step among those holding the value (the cursor stands
    // on the row); empty: every one.
    RowTest only;
    // The same for a test that reads other rows (the heads of the step's
    // lines): made for each pass over the step's rows, so that it reads them
    // once and not again for every row. Empty: `only` alone.
    std::function<RowTest()> makeOnly;
    // What a row is to the user where the delete question names the rows the
    // delete removes or sets to 0 ("Rechnungsvorlage", "Rechnungsvorlagen";
    // for rows set to 0 as read after "Bei": "Mitarbeitern").
    QString one, many;
    // Rows that belong to rows of another table naming the master: those
    // whose field holds the key (viaKey) of a row of viaFile whose viaField
    // holds the master's number (the lines of its templates). The step comes
    // before the one that removes the rows of viaFile.
    QString viaFile, viaField, viaKey;
    // Rows the delete removes are held to the master by the table layer
    // (never stored without it, see rowowners.h); false for rows it only
    // clears away: a work list's, or those another window writes on its own.
    bool heldToMaster = true;
    // Records that the step's rows leave without purpose once they are
    // gone (a daily list whose last work goes with an object): found from
    // the step's values before it runs, removed after the whole cascade in
    // its transaction, and named in the delete question after the step's rows.
    struct Emptied {
        QString one, many;
        std::function<QList<int>(const QVariantList& values)> find;
        std::function<void(const QList<int>& found)> drop;
    };
    std::optional<Emptied> emptied;
    // A field of the step's rows that holds the master's number as the
    // bookkeeping account where the master has none of its own (its
    // masterAccountField is 0): a renumber carries it along where it holds
    // the old number, so that the row is booked to the renumbered master.
    QString accountField, masterAccountField;
    // The field is a text that starts with the master's number ("<number>
    // <search word>"): rows match by that number, and a renumber replaces it
    // and keeps the rest of the text.
    bool numberLeadsText = false;
    // The field is a text that holds the master's integer number in decimal
    // digits ("Art./Lst-Nr." of an activity's line): rows match by that text,
    // and a renumber writes the new number's.
    bool numberAsText = false;
    // The rows name their master for good by its key in this field as well
    // (a paper's line its article's or activity's): a row whose key names
    // another record is that one's (an object's copy of an article shares
    // the central one's number), whatever number it shows.
    QString ownerKeyField;
};

// The record whose rows a renumber carries, for steps whose rows name it by
// key too (ownerKeyField). A row without a key is its own only while no
// other record holds the number (onlyByKey false); steps without such a key
// field have no rows of its own while one does.
struct CascadeOwner {
    QVariant key;
    bool onlyByKey = false;
};

struct NumberedTableRules {
    QString tableObject; // "TabKunden"
    int createRight = 0; // 0: no create right checked
    QString keyField;
    QString numberField; // empty: the table has no number
    std::function<int()> propose;
    std::function<void(table::Table&)> defaults;
    QString stampAccessField, stampUserField;
    bool checkNumberBeforePost = false;
    // Only a missing number (null or 0) is refused before post, shown as an error box.
    bool refuseZeroNumberBeforePost = false;
    bool checkNumberOnChange = false;
    // The change rule's text for 0; empty: the same as for a taken number.
    QString zeroOnChangeText;
    bool askBeforeRenumber = true; // false: dependants are carried without a question
    bool skipQuestionWhileImport = true;
    bool skipCascadeWhileImport = false;
    std::vector<CascadeStep> renumber;
    std::vector<CascadeStep> onDelete;
    // Rows of these steps are removed after every delete, also without question.
    std::vector<CascadeStep> alwaysOnDelete;
    // Rows that keep the number of a deleted record with their history:
    // named in the delete question and left as they are; while they carry a
    // number no record holds, it is not proposed and a new or renumbered
    // record is refused it.
    KeptNumbers kept;
    // The field whose value the kept rows carry where the table has no
    // integer number (an article's number, a text); empty: numberField.
    QString keptNumberField;
    // How the delete question of another record names records of this table
    // whose own delete takes that record's kept rows along: "Objekt",
    // "Objekte", "Objekten" (after "von 5"), "das Objekt". Empty: not named.
    struct RecordWords {
        QString one, many, manyDative, theOne;
    } words;
    // Replaces the post error of a number clash; empty: the engine's error.
    QString numberTakenText;
    // The clash is shown as an error box and the post aborted silently,
    // instead of setting the number back and raising.
    bool postErrorShowAndAbort = false;
    // Numbers below this are refused like a missing number.
    int lowestNumber = 1;
    // The number field's change rule shows this text for 0 or a taken number
    // and sets the remembered number back; otherwise it posts the record at
    // once (its question and cascade then run). Empty: no such rule.
    QString invalidNumberText;
    // Logged before a renumber cascade, followed by "<old>-><new>".
    QString renumberLogPrefix;
    // Change rules of single fields, run while editing and not while a new
    // record is being filled.
    std::vector<std::pair<QString, std::function<void(table::Table&)>>> fieldRules;
    // Checks of single fields, run as a value is set while editing (not
    // while a new record is being filled): a refusal leaves the former value.
    std::vector<std::pair<QString, std::function<void(const table::Field&)>>> fieldChecks;
    // Runs after every scroll (the current record as last read).
    std::function<void(table::Table&)> afterScroll;
    // Runs after the table was opened.
    std::function<void(table::Table&)> afterOpen;
    // Runs before a post, after the number checks; refuses by raising.
    std::function<void(table::Table&)> postCheck;
    // Runs before the post when the record is stored under a number it did
    // not hold: from is its former number (after the renumber cascade, in
    // the post's transaction), 0 for a new record or where another record
    // still holds it (in the post's transaction only where one is open).
    std::function<void(table::Table&, int from, int to)> numberGiven;
    // Runs first before a delete; refuses by raising.
    std::function<void(table::Table&)> deleteCheck;
    // The shared master table object whose record every row belongs to
    // ("TabObjekt"): a row is added or changed only while that record is
    // stored. While it is a new record, storedMasterQuestion is asked first;
    // Yes stores it, No leaves the row alone. Empty: no such rule.
    QString storedMaster;
    QString storedMasterQuestion;
    // Whether the table's rows are now those of the master's current record;
    // empty: always (the table is the master's linked detail).
    std::function<bool(table::Table& master)> storedMasterOwnsRows;
    // The delete guard's function number (delete right and question); 0: none.
    int confirmDeleteFunction = 0;
    // The field object an open form focuses once a new record is filled; empty: none.
    QString focusOnNew;
    // The field object an open form focuses before a number error is raised; empty: none.
    QString focusOnNumberError;
    // The number when it is a text (the articles' number); numberField stays
    // empty then. Either is checked where the row is stored, under the write
    // lock: none, one another row holds and a kept one are refused.
    QString textNumberField;
    // The field whose value the number is unique within (the articles' stock
    // list); empty: the whole table.
    QString numberWithin;
    // Sets a refused number back, for tables whose number is not an integer
    // field; empty: numberField gets the record's own stored number, or a new
    // record the proposal.
    std::function<void(table::Table&)> resetNumber;
    // The cascades show the message list; a renumber or delete that changed
    // dependants then ends with its notice (unless cascades are quiet).
    bool cascadeMessageList = true;
    bool closingNotice = true;
    // The form is told after every scroll and cancel (recordShown), and with
    // alsoOnEditAndPost before an edit and after a post too.
    bool formShowsRecord = false;
    bool formShowsRecordAlsoOnEditAndPost = false;
};

// On: the cascades end without a notice. A program-wide switch, on.
extern bool QuietCascades;

// Callbacks of forms that do not exist yet; empty ones behave as if the form were closed.
struct RecordRuleHooks {
    // The create right check; empty: the logged-in user's rights.
    std::function<bool(int functionNr)> checkCreateRight;
    // Moves the input focus of an open form to the named field object.
    std::function<void(const QString& fieldObject)> focusField;
    // The pickers of the object and tour forms for a typed emergency-service
    // or object number that does not exist: the number chosen, 0 for none.
    std::function<int(int typed)> selectNotdienst;
    std::function<int(int typed)> selectTourObjekt;
    // The form of the table object shows its current record again (record
    // position and what the form derives from the record).
    std::function<void(const QString& tableObject)> recordShown;
};
RecordRuleHooks& RecordRuleHooksRegistry();
// The create right as the new-record rules check it (through the hook when
// one is installed), the refusal shown; false when refused.
bool CheckRecordCreateRight(int functionNr);

// Message texts of the number rules.
QString NumberTakenText();      // "Die eingegebene Nummmer ist bereits vergeben!" + hint
QString NumberTakenShortText(); // "Die eingegebene Nummer ist bereits vergeben. ..."
QString RenumberQuestionText();
QString DeleteQuestionText();
// The delete question with a line between its two sentences.
QString DeleteQuestionText(const QString& line);
QString InvalidNumberText();  // "Die eingegebene Nummer ist unzulässig!" + hint
QString LinksCorrectedText(); // "Verknüpfte Datenbankeinträge wurden korrigiert"
QString LinksDeletedText();   // "Verknüpfte Datenbankeinträge wurden gelöscht"
// An object's activity row whose activity number Taetig.DB does not hold.
QString InvalidObjTaetigText();

// Binds the rules to a new set of table objects of dm (now and after every client switch).
void InstallRecordRules(TDataModule1& dm);
// Binds one table's rules; used by InstallRecordRules and by tests.
void BindNumberedTableRules(TDataModule1& dm, const NumberedTableRules& rules);
// The rule descriptions of the master tables, and of the address book and the small tables.
const std::vector<NumberedTableRules>& MasterTableRules();
const std::vector<NumberedTableRules>& SmallTableRules();
// The rules of one table object among them; raises for one without rules.
const NumberedTableRules& TableRulesOf(const QString& tableObject);

// The number proposal of a double-click. Only a stored record's number
// (not 0) is replaced after its window's question: a new record's number
// names nothing yet, no paper or link to lose.
bool AsksBeforeProposingNumber(table::Table& t, const QString& field);
// Writes the proposal into the record in edit. The number rules judge it as
// a typed number, but none stores the record for it (the object's and the
// tour's rules store a typed number at once): it is stored with the record,
// when the user chooses to, and a number typed over it that is refused goes
// back to the record's own stored number.
void WriteProposedNumber(table::Table& t, const QString& field, const QVariant& proposal);

// Remembered numbers: the number the current record had when last read or posted.
QVariant RememberedNr(const QString& tableObject);
void RememberNr(const QString& tableObject);
void RememberKundenNr();
void RememberLieferantNr();
void RememberPersonalNr();
void RememberNotdienstNr();
void RememberTaetigNr();
void RememberTourNr();
void RememberKostartNr();
// The article number of the current article as last read.
QString OldArtikelArtNo();
void RememberArtikelArtNo();
void RememberObjektNr();

/*
 * Tests FormStorage, which is attached to a form and writes the form's placement and a chosen list
 * of widget properties to a placement INI file when the form is hidden or closed, then applies
 * them again when a new form of the same kind is shown. The fixture points DOMVERA_WINDIR at a
 * fresh temporary directory, so placement files are written there and no earlier test leaves one
 * behind. Each test builds a form, changes it and closes it, then builds a second form, or reads
 * the INI file directly, to check what was kept. The last test makes the file unwritable and
 * watches for the error through a MessagePresenter.
 */
#include "core/gui/formstorage.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "core/settings/inifile.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class FormStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Remember both whether the variable existed and its value, so TearDown can tell an unset
        // variable from an empty one and restore exactly what was there.
        m_hadValue = qEnvironmentVariableIsSet("DOMVERA_WINDIR");
        m_saved = qgetenv("DOMVERA_WINDIR");
        qputenv("DOMVERA_WINDIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override {
        if (m_hadValue)
            qputenv("DOMVERA_WINDIR", m_saved);
        else
            qunsetenv("DOMVERA_WINDIR");
    }

    // A small list form: a grid with three columns and a hidden sort label.
    struct ListForm {
        QWidget form;
        QTableWidget* grid;
        QLabel* sortLabel;
        FormStorage* storage;
        ListForm() {
            auto* layout = new QVBoxLayout(&form);
            grid = new QTableWidget(3, 3, &form);
            grid->setObjectName(QStringLiteral("GridKunden"));
            sortLabel = new QLabel(QStringLiteral("K_Nr"), &form);
            sortLabel->setObjectName(QStringLiteral("lbSort"));
            sortLabel->hide();
            layout->addWidget(grid);
            layout->addWidget(sortLabel);
            form.setGeometry(30, 40, 500, 300);
            // The section name "Kunden" groups this form's values inside the file chosen by
            // kPlacementFile03. The last test expects that file's name to appear in the error
            // message.
            storage = new FormStorage(&form, kPlacementFile03, QStringLiteral("Kunden"));
            // Each entry is "ObjectName.Property". "Columns" covers both the section widths and
            // the order of the grid's header, as the first test checks.
            storage->setStoredProperties(
                {QStringLiteral("GridKunden.Columns"), QStringLiteral("lbSort.Caption")});
        }
    };

    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(FormStorageTest, PlacementAndPropertiesSurviveTheNextRun) {
    {
        // The scope destroys the first form before the second is built, so anything the second
        // sees must have come through the file.
        ListForm first;
        first.form.show();
        first.form.move(60, 70);
        first.form.resize(640, 380);
        first.grid->horizontalHeader()->resizeSection(1, 177);
        first.grid->horizontalHeader()->moveSection(2, 0);
        first.sortLabel->setText(QStringLiteral("K_Match"));
        first.form.close();
    }
    ListForm second;
    // Before show the label still has its design text, so properties are applied only when the
    // form is shown, not at construction.
    EXPECT_EQ(second.sortLabel->text(), QStringLiteral("K_Nr"));
    second.form.show();
    EXPECT_EQ(second.form.pos(), QPoint(60, 70));
    EXPECT_EQ(second.form.size(), QSize(640, 380));
    EXPECT_EQ(second.grid->horizontalHeader()->sectionSize(1), 177);
    EXPECT_EQ(second.grid->horizontalHeader()->visualIndex(2), 0);
    EXPECT_EQ(second.sortLabel->text(), QStringLiteral("K_Match"));
}

// The temporary directory is fresh, so no placement file exists and the design geometry of 500x300
// stays.
TEST_F(FormStorageTest, AMissingFileLeavesTheDesign) {
    ListForm form;
    form.form.show();
    EXPECT_EQ(form.form.size(), QSize(500, 300));
    EXPECT_EQ(form.sortLabel->text(), QStringLiteral("K_Nr"));
}

TEST_F(FormStorageTest, PositionOnlyFormsDoNotStoreTheirState) {
    QWidget form;
    form.setGeometry(10, 10, 400, 300);
    new FormStorage(&form, kPlacementFile01, QStringLiteral("Adress"), StorePosition);
    form.show();
    // Hiding alone is enough to write the file that is read just below.
    form.hide();
    IniFile ini(FormPlacementFilePath(kPlacementFile01));
    ASSERT_TRUE(ini.load());
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Adress"), QStringLiteral("Width")));
    // With only StorePosition, the geometry is written but the window state is not.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Adress"), QStringLiteral("WindowState")));
}

TEST_F(FormStorageTest, SplitterSizesSurviveAndDamagedValuesLeaveTheDesign) {
    struct SplitForm {
        QWidget form;
        QSplitter* splitter;
        SplitForm() {
            auto* layout = new QVBoxLayout(&form);
            splitter = new QSplitter(Qt::Vertical, &form);
            splitter->setObjectName(QStringLiteral("Splitter1"));
            splitter->addWidget(new QWidget);
            splitter->addWidget(new QWidget);
            layout->addWidget(splitter);
            form.resize(400, 400);
            auto* storage = new FormStorage(&form, kPlacementFile02, QStringLiteral("Bericht"), 0);
            storage->setStoredProperties({QStringLiteral("Splitter1.sizes")});
        }
    };
    QList<int> stored;
    {
        SplitForm first;
        first.form.show();
        first.splitter->setSizes({90, 250});
        // Read the sizes back instead of using 90 and 250, because the splitter may adjust them to
        // fit its height.
        stored = first.splitter->sizes();
        first.form.close();
    }
    IniFile ini(FormPlacementFilePath(kPlacementFile02));
    ASSERT_TRUE(ini.load());
    // The sizes are stored as one comma-separated string, for example "90,250" if the splitter
    // kept the sizes as given.
    EXPECT_EQ(ini.readString(QStringLiteral("Bericht"), QStringLiteral("Splitter1.sizes"), {}),
              QStringLiteral("%1,%2").arg(stored[0]).arg(stored[1]));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Bericht"), QStringLiteral("Width")));
    {
        SplitForm second;
        second.form.show();
        EXPECT_EQ(second.splitter->sizes(), stored);
    }
    // Each damaged value is rejected: a non-number, a negative size, and a single value for two
    // panes. The splitter then keeps its design sizes, which differ from the stored ones, and
    // still has two panes.
    for (const char* damaged : {"12,x", "-5,300", "100"}) {
        ini.writeString(QStringLiteral("Bericht"), QStringLiteral("Splitter1.sizes"),
                        QString::fromLatin1(damaged));
        ini.save();
        SplitForm third;
        third.form.show();
        EXPECT_NE(third.splitter->sizes(), stored) << damaged;
        EXPECT_EQ(third.splitter->count(), 2);
        third.form.hide();
        // Hiding the form rewrote the file, so reload it to write the next damaged value over what
        // is now on disk.
        ASSERT_TRUE(ini.load());
    }
}

// Counts error messages and keeps the last text. It returns false for every message.
class RecordingPresenter : public MessagePresenter {
public:
    bool show(Kind kind, const QString& text, int, int) override {
        errors += kind == Kind::Error ? 1 : 0;
        lastText = text;
        return false;
    }
    int errors = 0;
    QString lastText;
};

TEST_F(FormStorageTest, AFileThatCannotBeWrittenIsReported) {
    // The Windows directory lies below a plain file: nothing can be written there.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A directory cannot be created below a plain file, so writing the placement file has to fail.
    qputenv("DOMVERA_WINDIR", (blocker.fileName() + QStringLiteral("/win")).toLocal8Bit());
    RecordingPresenter presenter;
    MessagePresenter* previous = SetMessagePresenter(&presenter);
    {
        ListForm form;
        form.form.show();
        form.form.hide();
    }
    // Put back the previous presenter before checking, since the local presenter goes away at the
    // end of the test.
    SetMessagePresenter(previous);
    EXPECT_GE(presenter.errors, 1);
    EXPECT_TRUE(presenter.lastText.contains(QStringLiteral("DomveraPlan03.ini")));
}

} // namespace

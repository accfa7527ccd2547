/*
 * Shows a modal dialog for two path fields, backup and transport, filled by typing or by picking a
 * directory in a tree of the mounted file systems. Whichever line edit last got focus is the
 * target. setTarget highlights it and moves the drive box and tree to its text through moveListTo.
 * A directory picked in the tree, by moving the current item or by Enter, is written into the
 * target with AddBackslash applied. m_moving blocks that write-back while the code moves the tree
 * itself. QFileSystemModel reads directories in the background, so the wanted path waits in
 * m_pending and is shown again on each directoryLoaded for a prefix of it. done hands both texts
 * to CloseBackupPathForm, which can keep the dialog open.
 */
#include "datasafety/gui/tf_path.h"

#include "core/files/paths.h"
#include "core/files/programdirs.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/gui/settingsformgate.h"
#include "datasafety/backupentries.h"
#include "datasafety/backuppaths.h"
#include "datasafety/datasafetyrights.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The mounted file systems a backup can go to, by their root paths.
QStringList driveRoots() {
    // Skips volumes that are invalid or not ready, and kernel pseudo file systems. Each root goes
    // through AddBackslash, as the path in moveListTo does, so both sides of its startsWith test
    // have the same form.
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString type = QString::fromLatin1(volume.fileSystemType());
        // The kernel's own file systems hold no user directories.
        static const QStringList kSystem = {
            u"proc"_s,        u"sysfs"_s,    u"devpts"_s,     u"cgroup"_s,  u"cgroup2"_s,
            u"devtmpfs"_s,    u"mqueue"_s,   u"securityfs"_s, u"pstore"_s,  u"debugfs"_s,
            u"tracefs"_s,     u"configfs"_s, u"bpf"_s,        u"fusectl"_s, u"hugetlbfs"_s,
            u"binfmt_misc"_s, u"autofs"_s,   u"nsfs"_s};
        if (kSystem.contains(type))
            continue;
        roots.append(AddBackslash(volume.rootPath()));
    }
    // Sorting gives the combo box a fixed order, and removeDuplicates drops a root that is listed
    // more than once.
    roots.sort();
    roots.removeDuplicates();
    return roots;
}

} // namespace

TF_Path::TF_Path(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"F_Path"_s);
    setWindowTitle(u"Datensicherungspfade einstellen"_s);
    setMinimumSize(460, 380);
    resize(520, 440);

    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(u"DriveComboBox"_s);
    DriveComboBox->addItems(driveRoots());
    m_model = new QFileSystemModel(this);
    // Shows only directories, without "." and "..", plus drives. An empty root path on the next
    // line lets the model index any mounted root, not one subtree.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());
    DirectoryListBox = new QTreeView(this);
    DirectoryListBox->setObjectName(u"DirectoryListBox"_s);
    DirectoryListBox->setModel(m_model);
    // Keeps only the name column; the model's other columns (size, type, date) are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        DirectoryListBox->hideColumn(column);
    DirectoryListBox->header()->hide();

    auto* backupCaption = new QLabel(u"Laufwerk oder Verzeichnis für die Daten&sicherung"_s, this);
    edBackup = new QLineEdit(BackupDir, this);
    edBackup->setObjectName(u"edBackup"_s);
    backupCaption->setBuddy(edBackup);
    auto* transportCaption =
        new QLabel(u"Laufwerk oder Verzeichnis für den Daten&export/-import"_s, this);
    edTransport = new QLineEdit(TransportDir, this);
    edTransport->setObjectName(u"edTransport"_s);
    edTransport->setMaxLength(80);
    transportCaption->setBuddy(edTransport);

    btnOk = new QPushButton(u"&OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnCancel = new QPushButton(u"A&bbruch"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    // With autoDefault off, Enter in a line edit or the tree does not press OK. Enter in the tree
    // is handled by eventFilter instead.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    // The paths change only with "ändern" of their function.
    const FunctionRight change = EditRightOf(kBackupPathsFunction);
    // m_mayChange decides whether tree choices write into the fields, how setTarget colours them,
    // and whether done passes the texts to CloseBackupPathForm.
    m_mayChange = GateSettingsForm(*this, *btnOk, change, {edBackup, edTransport});
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // F10 presses "&OK"; Esc is the dialog's own "A&bbruch".
    RightsGate::of(*this).key(
        QKeySequence(Qt::Key_F10), change, [this] { btnOk->click(); }, u"F10"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveComboBox);
    layout->addWidget(DirectoryListBox, 1);
    layout->addWidget(backupCaption);
    layout->addWidget(edBackup);
    layout->addWidget(transportCaption);
    layout->addWidget(edTransport);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // One filter serves all three widgets. Focus on an edit makes it the target, focus on the tree
    // re-syncs the tree to the target's text, a double click on an edit moves focus to the tree,
    // and Enter in the tree takes the directory.
    for (QWidget* w : {static_cast<QWidget*>(edBackup), static_cast<QWidget*>(edTransport),
                       static_cast<QWidget*>(DirectoryListBox)})
        w->installEventFilter(this);
    // activated fires only on a user choice, so setCurrentText in moveListTo does not re-root the
    // tree a second time.
    connect(DriveComboBox, &QComboBox::activated, this,
            [this](int index) { setDrive(DriveComboBox->itemText(index)); });
    connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { listChosen(); });
    // The model reads directories in the background: the path is shown
    // again once the levels on its way are there.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& dir) {
        // dir is a directory the model has just read. If m_pending lies beneath it, the path is
        // shown again. For example, m_pending "/home/a/b" and dir "/home" retry the move, and
        // later loads of "/home/a" do too.
        if (!m_pending.isEmpty() && m_pending.startsWith(dir))
            showPending();
    });

    // The backup field starts as the target, so the tree opens at the backup path.
    setTarget(edBackup);
    edBackup->setFocus();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TF_Path::~TF_Path() = default;

QString TF_Path::listedDirectory() const {
    const QModelIndex current = DirectoryListBox->currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

// The background role and the palette's Base colour must agree. The other field takes Base from a
// fresh QPalette() because its own palette may still hold the tooltip colour from an earlier call.
void TF_Path::setTarget(QLineEdit* edit) {
    m_target = edit;
    for (QLineEdit* e : {edBackup, edTransport}) {
        e->setAutoFillBackground(true);
        e->setBackgroundRole(e == edit ? QPalette::ToolTipBase : QPalette::Base);
        QPalette palette = e->palette();
        // Who may only look sees both paths as fields he cannot change.
        palette.setColor(QPalette::Base, !m_mayChange
                                             ? palette.color(QPalette::Disabled, QPalette::Window)
                                         : e == edit ? palette.color(QPalette::ToolTipBase)
                                                     : QPalette().color(QPalette::Base));
        e->setPalette(palette);
    }
    // Runs on every focus change into an edit, so the tree always follows the field being edited.
    moveListTo(edit->text());
}

// Setting the current index triggers listChosen without m_moving, so picking a drive writes that
// drive's root into the target.
void TF_Path::setDrive(const QString& root) {
    const QModelIndex index = m_model->index(root);
    DirectoryListBox->setRootIndex(index);
    // Choosing a drive chooses its root directory.
    DirectoryListBox->setCurrentIndex(index);
}

void TF_Path::moveListTo(const QString& path) {
    // Takes the longest matching root. With roots "/" and "/home/" and the path "/home/x/",
    // "/home/" wins with 6 characters against 1. With no match, the drive box and tree root stay
    // as they are.
    const QString local = AddBackslash(LocalPath(path.trimmed()));
    // The drive: the mounted file system with the longest root the path starts with.
    QString drive;
    for (int i = 0; i < DriveComboBox->count(); ++i) {
        const QString root = DriveComboBox->itemText(i);
        if (local.startsWith(root) && root.size() > drive.size())
            drive = root;
    }
    // While m_moving is set, the current-item changes below do not write back into the target.
    m_moving = true;
    if (!drive.isEmpty()) {
        DriveComboBox->setCurrentText(drive);
        DirectoryListBox->setRootIndex(m_model->index(drive));
    }
    // A directory that does not exist (yet) is not shown.
    m_pending.clear();
    if (QDir(local).exists()) {
        m_pending = QDir::cleanPath(local);
        showPending();
    }
    m_moving = false;
}

// Can be reached from inside moveListTo, with m_moving already true, and from directoryLoaded,
// with it false. std::exchange keeps and then restores whichever value was there.
void TF_Path::showPending() {
    if (m_pending.isEmpty())
        return;
    const bool moving = std::exchange(m_moving, true);
    const QModelIndex index = m_model->index(m_pending);
    DirectoryListBox->setCurrentIndex(index);
    DirectoryListBox->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_moving = moving;
}

// A choice in the tree ends the wait for m_pending, so later background loads no longer pull the
// tree back to the old path.
void TF_Path::listChosen() {
    if (m_moving || !m_target || !m_mayChange)
        return;
    m_pending.clear();
    const QString dir = listedDirectory();
    if (!dir.isEmpty())
        m_target->setText(AddBackslash(dir));
}

bool TF_Path::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == edBackup || watched == edTransport)
            setTarget(static_cast<QLineEdit*>(watched));
        else if (watched == DirectoryListBox && m_target)
            moveListTo(m_target->text());
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == edBackup || watched == edTransport)) {
        // Returning true consumes the double click, so the edit does not also handle it, for
        // example by selecting a word.
        DirectoryListBox->setFocus();
        return true;
    } else if (event->type() == QEvent::KeyPress && watched == DirectoryListBox) {
        // Enter in the list takes its directory as a change of the list does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            listChosen();
            // Consumed so the tree does not also handle Enter itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A viewer closes the dialog without any check. For others, CloseBackupPathForm gets both texts
// and whether OK was pressed; false keeps the dialog open, even for Cancel or Esc.
void TF_Path::done(int result) {
    if (m_mayChange &&
        !CloseBackupPathForm({edBackup->text(), edTransport->text()}, result == QDialog::Accepted))
        return;
    QDialog::done(result);
}

void ShowPathFormWindow() {
    // The dialog lives on the stack with MainForm() as parent and is destroyed when exec returns.
    TF_Path form(MainForm());
    form.exec();
}

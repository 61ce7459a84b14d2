/*
 * Feeds link codes, mode codes and axis status words into StatusView and reads the result back as
 * cell text from its item model, so both the wording and the column of each status are checked.
 * Table-driven cases push a single input into a fresh view; the last two cases send several
 * devices through one view to check that rows are reused and that job cells and status cells do
 * not overwrite each other. The tests lean on a fixed column order: device, link, mode, three
 * motion, three home and three limit columns, then job and time left.
 */
#include "statusview.h"
#include "shelltestmain.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

class TestStatusView : public QObject
{
    Q_OBJECT
private slots:
    void axisWords_data();
    void axisWords();
    void linkAndMode_data();
    void linkAndMode();
    void rowIsInsertedOnceAndUpdatedInPlace();
    void jobCellsFollowTheProgram();
};

// Turns a row into plain strings so that whole rows or slices compare in one step. Every cell of
// the row must hold an item, because item() gives null for an unset cell; an expected "" therefore
// means a cell that exists and is empty.
static QStringList rowTexts(QStandardItemModel *model, int row)
{
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->item(row, column)->text();
    return texts;
}

// Each row gives one status word and the three texts it must produce. Motion depends on bits 0x1,
// 0x2 and 0x8, home on 0x40, 0x80, 0x800 and 0x1000, limits on 0x10, 0x20, 0x200 and 0x400. Texts
// are compared letter for letter, the fallback "Unkown" included, so a change of wording has to be
// made in the view and here together.
void TestStatusView::axisWords_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("motion");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("limit");

    QTest::newRow("nothing") << 0x0 << "Unkown" << "Unkown" << "Unkown";
    QTest::newRow("running") << 0x1 << "Running" << "Unkown" << "Unkown";
    // 0x3 sets the running bit 0x1 and the pause bit 0x2 together, which fixes the order in which
    // the view has to test them.
    QTest::newRow("running wins over pause") << 0x3 << "Running" << "Unkown" << "Unkown";
    QTest::newRow("pause") << 0x2 << "Pause" << "Unkown" << "Unkown";
    QTest::newRow("pause wins over stop") << 0xA << "Pause" << "Unkown" << "Unkown";
    QTest::newRow("stop") << 0x8 << "Stop" << "Unkown" << "Unkown";
    QTest::newRow("bit 2 alone means nothing") << 0x4 << "Unkown" << "Unkown" << "Unkown";
    QTest::newRow("homing wins over done") << 0xC0 << "Unkown" << "Home" << "Unkown";
    QTest::newRow("home done") << 0x40 << "Unkown" << "Home Done" << "Unkown";
    QTest::newRow("not homed") << 0x800 << "Unkown" << "No Home" << "Unkown";
    QTest::newRow("not homed wins over overtime") << 0x1800 << "Unkown" << "No Home" << "Unkown";
    QTest::newRow("home overtime") << 0x1000 << "Unkown" << "Home Overtime" << "Unkown";
    // 0x630 is 0x600 (both released) plus 0x30 (both triggered), so all four limit bits are set
    // and the released pair must be tested first.
    QTest::newRow("both released wins over triggered") << 0x630 << "Unkown" << "Unkown" << "No Limit";
    QTest::newRow("both triggered") << 0x30 << "Unkown" << "Unkown" << "Limit +&- Trigger";
    // 0x410 is 0x400 plus 0x10: a trigger on one side must win over a release on the other.
    QTest::newRow("negative triggered, positive released") << 0x410 << "Unkown" << "Unkown" << "Limit- Trigger";
    QTest::newRow("positive triggered") << 0x20 << "Unkown" << "Unkown" << "Limit+ Trigger";
    QTest::newRow("positive released") << 0x400 << "Unkown" << "Unkown" << "Limit+ No Trigger";
    QTest::newRow("negative released") << 0x200 << "Unkown" << "Unkown" << "Limit- No Trigger";
    // 0x648 splits into 0x8, 0x40 and 0x600, one part for each group, and shows that the three
    // groups are decoded independently of each other.
    QTest::newRow("stopped, homed, both released") << 0x648 << "Stop" << "Home Done" << "No Limit";
}

// The three axes use the same rules: each word goes in as X, Y and Z in turn
// and must show in exactly that axis' columns.
void TestStatusView::axisWords()
{
    QFETCH(int, word);
    QFETCH(QString, motion);
    QFETCH(QString, home);
    QFETCH(QString, limit);

    // A new view for each axis keeps the device in row 0 and leaves no text over from the axis
    // before.
    for (int axis = 0; axis < 3; ++axis) {
        StatusView view;
        int words[3] = {0, 0, 0};
        words[axis] = word;
        view.addInfo(QStringLiteral("TRX7150-0"), 1, 1, words[0], words[1], words[2]);
        const QStringList row = rowTexts(view.model(), 0);
        // The column is the base of the group plus the axis: for Y (axis 1) motion is in 4, home
        // in 7 and limit in 10.
        QCOMPARE(row.at(3 + axis), motion);
        QCOMPARE(row.at(6 + axis), home);
        QCOMPARE(row.at(9 + axis), limit);
        // The other two axes were given 0, so any text but the fallback there means that a word
        // reached the wrong axis.
        for (int other = 0; other < 3; ++other) {
            if (other == axis)
                continue;
            QCOMPARE(row.at(3 + other), QStringLiteral("Unkown"));
            QCOMPARE(row.at(6 + other), QStringLiteral("Unkown"));
            QCOMPARE(row.at(9 + other), QStringLiteral("Unkown"));
        }
    }
}

void TestStatusView::linkAndMode_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("deviceStatus");
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QString>("modeText");

    QTest::newRow("disconnected") << 0 << 0 << "Disconnect" << "Unkown";
    QTest::newRow("manual") << 1 << 1 << "Connect" << "Manual";
    // 3 carries both mode bits, 1 for manual and 2 for auto; manual has to be tested first.
    QTest::newRow("manual wins over auto") << 1 << 3 << "Connect" << "Manual";
    QTest::newRow("auto") << 1 << 2 << "Connect" << "Auto";
    // -7 stands for the link codes without a text of their own, which count as connected; 4 has
    // neither mode bit set.
    QTest::newRow("any other link") << -7 << 4 << "Connect" << "Unkown";
    QTest::newRow("not answering") << 2 << 0 << "Not answering" << "Unkown";
    QTest::newRow("lost") << 3 << 0 << "Link lost" << "Unkown";
    QTest::newRow("reconnecting") << 4 << 0 << "Reconnecting" << "Unkown";
    QTest::newRow("connecting") << 5 << 0 << "Connecting" << "Unkown";
}

void TestStatusView::linkAndMode()
{
    QFETCH(int, link);
    QFETCH(int, deviceStatus);
    QFETCH(QString, linkText);
    QFETCH(QString, modeText);

    StatusView view;
    view.addInfo(QStringLiteral("TRX7150-3"), link, deviceStatus, 0, 0, 0);
    const QStringList row = rowTexts(view.model(), 0);
    QCOMPARE(row.at(0), QStringLiteral("TRX7150-3"));
    QCOMPARE(row.at(1), linkText);
    QCOMPARE(row.at(2), modeText);
}

void TestStatusView::rowIsInsertedOnceAndUpdatedInPlace()
{
    StatusView view;
    view.dockWidget();
    view.setupDock();
    QStandardItemModel *model = view.model();
    QCOMPARE(model->columnCount(), 14);
    QCOMPARE(model->horizontalHeaderItem(0)->text(), QStringLiteral("Device"));
    QCOMPARE(model->horizontalHeaderItem(11)->text(), QStringLiteral("ZLimit"));
    QCOMPARE(model->horizontalHeaderItem(13)->text(), QStringLiteral("TimeLeft"));
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->horizontalHeaderItem(column)->text();
    // The complete list pins the column order that the numeric indexes in the other tests depend
    // on.
    QCOMPARE(headers, QStringList({"Device", "LinkStatus", "DeviceStatus", "XStatus", "YStatus", "ZStatus",
                                   "XHome", "YHome", "ZHome", "XLimit", "YLimit", "ZLimit", "Job",
                                   "TimeLeft"}));
    auto *table = view.dockWidget()->findChild<QTableView *>();
    QVERIFY(table);
    // The table must show the very model the tests read, otherwise the cell checks would say
    // nothing about what the user sees.
    QCOMPARE(table->model(), model);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table->verticalHeader()->isHidden());

    view.addInfo(QStringLiteral("TRX7150-0"), 1, 1, 0x1, 0x8, 0x8);
    view.addInfo(QStringLiteral("TRX7150-1"), 1, 2, 0x8, 0x8, 0x8);
    // The third call names the first device again, now with everything zero. It has to overwrite
    // row 0, so the count stays at two and no "Running" or "Manual" is left behind.
    view.addInfo(QStringLiteral("TRX7150-0"), 0, 0, 0, 0, 0);
    QCOMPARE(model->rowCount(), 2);
    // The last two texts are empty because no job was ever set for this device.
    QCOMPARE(rowTexts(model, 0),
             QStringList({"TRX7150-0", "Disconnect", "Unkown", "Unkown", "Unkown", "Unkown", "Unkown",
                          "Unkown", "Unkown", "Unkown", "Unkown", "Unkown", "", ""}));
    QCOMPARE(rowTexts(model, 1).mid(0, 4), QStringList({"TRX7150-1", "Connect", "Auto", "Stop"}));
}

// The job cells follow the device's program and leave the status words be;
// a job told before the device's first status has its row already.
void TestStatusView::jobCellsFollowTheProgram()
{
    StatusView view;
    QStandardItemModel *model = view.model();
    // This call comes first and so creates row 0 for TRX7150-2; TRX7150-0 gets row 1 although its
    // status arrives earlier than that of TRX7150-2.
    view.setJob(QStringLiteral("TRX7150-2"), QStringLiteral("0% · Starting"), QString());
    view.addInfo(QStringLiteral("TRX7150-0"), 1, 2, 0x1, 0x1, 0x8);
    view.setJob(QStringLiteral("TRX7150-0"), QStringLiteral("42% · Running"), QStringLiteral("1:05"));
    // Repeating the same status after setJob() checks that a status update does not wipe the job
    // cells.
    view.addInfo(QStringLiteral("TRX7150-0"), 1, 2, 0x1, 0x1, 0x8);
    view.addInfo(QStringLiteral("TRX7150-2"), 1, 1, 0x8, 0x8, 0x8);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(rowTexts(model, 0).at(0), QStringLiteral("TRX7150-2"));
    QCOMPARE(rowTexts(model, 0).mid(12), QStringList({"0% · Starting", ""}));
    QCOMPARE(rowTexts(model, 0).at(2), QStringLiteral("Manual"));
    QCOMPARE(rowTexts(model, 1).mid(2, 2), QStringList({"Auto", "Running"}));
    QCOMPARE(rowTexts(model, 1).mid(12), QStringList({"42% · Running", "1:05"}));
    // A null time must clear the "1:05" from before, not leave it next to the new job text.
    view.setJob(QStringLiteral("TRX7150-0"), QStringLiteral("Stopped at row 7"), QString());
    QCOMPARE(rowTexts(model, 1).mid(12), QStringList({"Stopped at row 7", ""}));
}

// The class is declared in a .cpp file, so its meta-object code is included below, where the full
// class definition is already known.
SHELL_TEST_MAIN(TestStatusView)
#include "tst_statusview.moc"

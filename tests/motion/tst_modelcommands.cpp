// trx7150-tool path and rehearse, run as a process on program files: the
// CSV is the motion model's path (every line where the model is at that
// time, at least every 10 ms and at every motion's start and end), the
// report names what the run meets, and bad files and arguments get one line
// and a non-zero exit.
#include "programcompiler.h"
#include "programfile.h"
#include "rowvectorsource.h"

#include <trxmotion/model.h>
#include <trxmotion/timeline.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The result of one run of the tool. The code stays -1 unless the process ended by itself, so a
// timeout or a crash can't be taken for one of the exit codes 0, 1 or 2 that the tests expect.
struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
};

// Runs the tool to its end with dir as its working directory, so relative file names in args are
// looked up there. Both output channels are kept apart and read as UTF-8 once the process has
// finished.
ToolRun runTool(const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(TRX_TOOL_PATH), args);
    ToolRun r;
    // False on a timeout of two minutes, and also when the program could not be started. The
    // second wait lets the killed process go before p is destroyed; the result then keeps code -1
    // and empty texts.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash exitCode() means nothing, so the exit status decides whether it is used.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A program file of rows "code;P1;P2;P3;P4".
bool writeProgram(const QString &path, const QStringList &rows)
{
    // The header carries the number of rows, which the reader compares with the lines that follow.
    QByteArray text = "row;" + QByteArray::number(rows.size()) + ";device;TRX7150\r\n";
    for (const QString &row : rows) {
        // Rows may leave out trailing fields: they are filled up to six (code, four parameters,
        // remark) and closed with a semicolon. "770" is written as "770;;;;;;".
        QStringList fields = row.split(QLatin1Char(';'));
        while (fields.size() < 6)
            fields << QString();
        text += fields.join(QLatin1Char(';')).toUtf8() + ";\r\n";
    }
    QFile f(path);
    // The bytes may still be buffered when write() returns; f closes on return, so the file is
    // complete before a caller starts the tool on it.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The records the tests' own model runs: the file is read back and encoded in this process, so the
// tool and the model start from the same file. Problems met while reading are left aside here; a
// text that is no number still gives a record.
std::vector<uint8_t> compiled(const QString &path)
{
    const ProgramFile::ReadResult read = ProgramFile::read(path);
    QByteArray records;
    ProgramCompiler::encodeAll(RowVectorSource(read.rows), records);
    return std::vector<uint8_t>(records.cbegin(), records.cend());
}

// The first parameter of 514 is an axis mask, 1 for X, 2 for Y and 4 for Z, and the three after it
// are the values for X, Y and Z. Mask 3 thus takes X 30 and Y 8, and mask 4 takes Z 5 from the
// last place. Together the rows give overlapping single-axis moves, lines and an arc.
const QStringList kMixed{
    QStringLiteral("514;3;30;8"),        // X and Y each on its own
    QStringLiteral("514;4;;;5"),         // Z at once
    QStringLiteral("257;15;150;150"),
    QStringLiteral("515;3;0;20"),        // the line after X and Y
    QStringLiteral("258;3;10;100;100"),
    QStringLiteral("523;-6;20;0;20"),    // arc CCW about (0, 20)
    QStringLiteral("770"),
};

} // namespace

// QTest calls each slot ending in _data first and then the slot it is named after once per row of
// that table. The tests share one folder but use file names of their own, and each table row
// writes its files anew.
class TstModelCommands : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes QTest skip the other tests, which could not write their programs.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void path_data();
    void path();
    void rehearse_data();
    void rehearse();
    void rehearseJson();
    void badInput_data();
    void badInput();

private:
    // Lives as long as the test object and is the working directory of each tool run; removed with
    // its files at the end.
    QTemporaryDir m_dir;
};

void TstModelCommands::path_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("options");
    // Must be the same point as in the --from option, or 0,0,0 without one: path() hands it to its
    // own models.
    QTest::addColumn<QVector<double>>("start");
    // Whether the model reaches the end of the program, as opposed to finding that it runs for
    // ever.
    QTest::addColumn<bool>("ends");

    QTest::newRow("mixed moves") << kMixed << QStringList() << QVector<double>{0, 0, 0} << true;
    // Here the option and its value are two arguments; the next case joins them with an equals
    // sign, so both spellings are run.
    QTest::newRow("from a point") << kMixed << QStringList{QStringLiteral("--from"), QStringLiteral("5,-3,2")}
                                  << QVector<double>{5, -3, 2} << true;
    QTest::newRow("sleep and homing")
        << QStringList{QStringLiteral("260;0;20;400;1"), QStringLiteral("522;0;0"), QStringLiteral("769;250"),
                       QStringLiteral("513;2;;4")}
        << QStringList{QStringLiteral("--from=12,0,0")} << QVector<double>{12, 0, 0} << true;
    // Followed through one pass, up to where the model finds the loop.
    QTest::newRow("endless loop")
        << QStringList{QStringLiteral("513;3;2;1"), QStringLiteral("770"), QStringLiteral("771;0")} << QStringList()
        << QVector<double>{0, 0, 0} << false;
}

// Checks the CSV against two models built from the same file and start point. One runs through at
// once and gives the segments and the run time; the other is moved along line by line and gives
// the position and row to expect.
void TstModelCommands::path()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, options);
    QFETCH(QVector<double>, start);
    QFETCH(bool, ends);
    const QString file = m_dir.filePath(QStringLiteral("path.trx"));
    QVERIFY(writeProgram(file, rows));
    const ToolRun run = runTool(QStringList{QStringLiteral("path"), file} + options, m_dir.path());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QString());
    QStringList lines = run.out.split(QLatin1Char('\n'));
    // The output ends with a line end, so the split leaves an empty last piece. It has to go
    // before the loop, which expects five fields in each line.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst(), QStringLiteral("t,x,y,z,row"));

    // The model the lines must follow, and its segments' starts and ends.
    trxmotion::ModelSettings settings;
    settings.start = {start[0], start[1], start[2]};
    trxmotion::Model model(settings);
    trxmotion::Timeline timeline;
    // Set before start(), so that no segment can be passed on before the timeline listens.
    model.setSegmentSink([&timeline](const trxmotion::Segment &s) { timeline.add(s); });
    model.start(compiled(file));
    model.runToEnd();
    QCOMPARE(model.ended(), ends);
    // A second model is needed because the first already stands at the end of its run when the
    // lines are compared.
    trxmotion::Model follow(settings);
    follow.start(compiled(file));

    QVector<double> times;
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(','));
        QCOMPARE(f.size(), 5);
        const double t = f[0].toDouble();
        // Times must rise strictly, so a moment where one segment ends and the next starts has one
        // line, not two. The 1e-9 absorbs the rounding of the subtraction when two lines are
        // exactly 10 ms apart.
        if (!times.isEmpty()) {
            QVERIFY2(t > times.last(), qPrintable(line));
            QVERIFY2(t - times.last() <= 0.01 + 1e-9, qPrintable(QStringLiteral("gap before ") + line));
        }
        times.append(t);
        // The check above has made sure that t lies after the previous line, so this model is only
        // moved forwards.
        follow.advanceTo(t);
        // t is printed to the microsecond: at up to 50 units/s the model
        // moves 2.5e-5 in the half microsecond rounded off.
        for (int a = 0; a < 3; ++a)
            QVERIFY2(std::fabs(f[1 + a].toDouble() - follow.position()[size_t(a)]) < 1e-4, qPrintable(line));
        // The model counts rows from 0 and gives a negative number when no row applies; the file
        // counts from 1. Row 2 of the model is printed as "3", and -1 as an empty field.
        QCOMPARE(f[4], follow.row() < 0 ? QString() : QString::number(follow.row() + 1));
    }
    QCOMPARE(times.first(), 0.0);
    // The last line stands at the end of the run. The tolerance covers the half microsecond lost
    // in printing.
    QVERIFY(std::fabs(times.last() - model.runSeconds()) < 1e-6);
    // Lines at a fixed 10 ms pace would cut corners: a segment ending at 1.2345 s needs a line of
    // its own, as 1.23 and 1.24 are both much further away than the 1e-6 allowed here.
    for (const trxmotion::Segment &s : timeline.segments()) {
        for (const double t : {s.t0, s.t1}) {
            const bool listed = std::any_of(times.cbegin(), times.cend(), [t](double x) { return std::fabs(x - t) < 1e-6; });
            QVERIFY2(listed, qPrintable(QStringLiteral("no line at %1 (row %2)").arg(t).arg(s.row + 1)));
        }
    }
}

void TstModelCommands::rehearse_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("options");
    // The report after the file name; %1: the model's run time.
    QTest::addColumn<QStringList>("expected");

    // A fixed time, not the model's, so that tool and model can't drift together unnoticed. The
    // fixed times of these tests fit one rule, distance / 20 + 0.1 s: 100 units take 5.1 s, 50
    // take 2.6 s, and the 30 up to the limit in rehearseJson take 1.6 s.
    QTest::newRow("clean") << QStringList{QStringLiteral("514;1;100"), QStringLiteral("770")} << QStringList()
                           << QStringList{QStringLiteral(": run time 5.100 s, 0 findings")};
    // The limits are a minimum and a maximum for X, then Y, then Z. X is sent to 50 and meets 10,
    // Y is sent to 40 and meets 20; the finding names the limit, not the target.
    QTest::newRow("limits met")
        << QStringList{QStringLiteral("514;1;50"), QStringLiteral("770"), QStringLiteral("515;3;0;40")}
        << QStringList{QStringLiteral("--limits"), QStringLiteral("-10,10,-20,20,-5,5")}
        << QStringList{QStringLiteral(": run time %1 s, 2 findings"),
                       QStringLiteral("Row 1: axis X meets its positive soft limit at 10"),
                       QStringLiteral("Row 3: axis Y meets its positive soft limit at 20")};
    // The same first move as above, but without the option 50 is reached and nothing is reported.
    QTest::newRow("no limits unless given")
        << QStringList{QStringLiteral("514;1;50"), QStringLiteral("770")} << QStringList()
        << QStringList{QStringLiteral(": run time 2.600 s, 0 findings")};
    // Faults inside a program are findings, and the run still exits with 0, unlike the files in
    // badInput that can't be read as programs. The jump target counts from 0, so 99 is row 100 of
    // a program of two rows.
    QTest::newRow("rows that cannot be read or run")
        << QStringList{QStringLiteral("514;1;abc"), QStringLiteral("771;99")}
        << QStringList()
        << QStringList{QStringLiteral(": run time 0.000 s, 2 findings"),
                       QStringLiteral("Row 1: Para2 \"abc\" is not a number"),
                       QStringLiteral("Row 2: jumps to row 100, outside the program: the program ends here")};
    // 771;0 jumps to index 0, which the report calls row 1. The time at which the loop is found is
    // taken from the model.
    QTest::newRow("endless loop")
        << QStringList{QStringLiteral("513;1;1"), QStringLiteral("770"), QStringLiteral("771;0")} << QStringList()
        << QStringList{QStringLiteral(": does not end (found after %1 s of modelled time), 1 finding"),
                       QStringLiteral("Row 3: jumps back to row 1 for ever: the program does not end")};
    // The wait in row 3 can't be met while the axes are paused, and modelled time does not move
    // on, so the run is given up at 0.000 s instead of being followed without end.
    QTest::newRow("waits for ever")
        << QStringList{QStringLiteral("515;3;30;30"), QStringLiteral("518;7;-1;-1"), QStringLiteral("521;0;1;-1")}
        << QStringList()
        << QStringList{QStringLiteral(": does not end (found after 0.000 s of modelled time), 1 finding"),
                       QStringLiteral("Row 3: the run never ends: it waits for axes that stay paused")};
}

void TstModelCommands::rehearse()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    // The report starts with the name as given on the command line. A relative name keeps the
    // temporary folder out of the expected text, and the tool finds the file through its working
    // directory.
    const QString file = QStringLiteral("rehearse.trx");
    QVERIFY(writeProgram(m_dir.filePath(file), rows));
    const ToolRun run = runTool(QStringList{QStringLiteral("rehearse"), file} + options, m_dir.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    trxmotion::ModelSettings settings;
    // The model gets the tool's limits only when the option and its value are two arguments, so a
    // case in rehearse_data must not write --limits=... as one; its limits would not reach this
    // model.
    if (options.size() == 2) {
        const QStringList v = options[1].split(QLatin1Char(','));
        for (int a = 0; a < 3; ++a) {
            // For "-10,10,-20,20,-5,5" and a = 1 these are v[2] = -20 and v[3] = 20, the range of
            // Y.
            settings.limitMin[size_t(a)] = v[2 * a].toDouble();
            settings.limitMax[size_t(a)] = v[2 * a + 1].toDouble();
        }
    }
    trxmotion::Model model(settings);
    model.start(compiled(m_dir.filePath(file)));
    model.runToEnd();
    // Texts with a time written out have no place for the argument, and arg() would warn about
    // that.
    if (expected[0].contains(QLatin1String("%1")))
        expected[0] = expected[0].arg(model.runSeconds(), 0, 'f', 3);
    expected[0].prepend(file);
    // The whole output is compared, so the order of the findings and the final line end count too.
    QCOMPARE(run.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TstModelCommands::rehearseJson()
{
    const QString file = m_dir.filePath(QStringLiteral("json.trx"));
    // Y is sent to -50 with its minimum at -30, so the run must give exactly one finding.
    QVERIFY(writeProgram(file, {QStringLiteral("514;2;;-50"), QStringLiteral("770")}));
    const ToolRun run = runTool({QStringLiteral("rehearse"), file, QStringLiteral("--json"),
                                 QStringLiteral("--limits=-9,9,-30,30,-1,1")},
                                m_dir.path());
    QCOMPARE(run.code, 0);
    QJsonParseError error;
    // A text that is not JSON gives an empty object here and sets error, which the next line
    // checks before a value is used.
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value(QStringLiteral("ends")).toBool(), true);
    // 30 units up to the limit, not the 50 asked for; see the times in rehearse_data.
    QVERIFY(std::fabs(o.value(QStringLiteral("runSeconds")).toDouble() - 1.6) < 1e-9);
    const QJsonArray findings = o.value(QStringLiteral("findings")).toArray();
    // Also guards at(0) below, which needs an entry.
    QCOMPARE(findings.size(), 1);
    const QJsonObject f = findings.at(0).toObject();
    QCOMPARE(f.value(QStringLiteral("kind")).toString(), QStringLiteral("limit"));
    QCOMPARE(f.value(QStringLiteral("row")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("axis")).toString(), QStringLiteral("Y"));
    QCOMPARE(f.value(QStringLiteral("side")).toString(), QStringLiteral("negative"));
    // The place where the axis met the limit, with its sign.
    QCOMPARE(f.value(QStringLiteral("position")).toDouble(), -30.0);
}

void TstModelCommands::badInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    // 1 when the file can't be read as a program, 2 when the arguments are wrong.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");   // the start of the one line on stderr

    // Both commands must refuse the same input in the same words, each with its own name in front.
    for (const QString command : {QStringLiteral("path"), QStringLiteral("rehearse")}) {
        const QByteArray c = command.toUtf8();
        QTest::newRow(c + " missing file") << command << QStringList{QStringLiteral("none.trx")} << 1
                                           << command + QStringLiteral(": none.trx: no such file");
        // badInput() gives notes.txt the same content as good.trx, so it can only be refused for
        // its name.
        QTest::newRow(c + " not a program file") << command << QStringList{QStringLiteral("notes.txt")} << 1
                                                 << command + QStringLiteral(": notes.txt: not a program file");
        // The name ends in .trx, so the ending can't be what refuses it.
        QTest::newRow(c + " folder") << command << QStringList{QStringLiteral("folder.trx")} << 1
                                     << command + QStringLiteral(": folder.trx: not a file");
        QTest::newRow(c + " no row count") << command << QStringList{QStringLiteral("header.trx")} << 1
                                           << command + QStringLiteral(": header.trx, line 1: header");
        QTest::newRow(c + " short lines") << command << QStringList{QStringLiteral("short.trx")} << 1
                                          << command + QStringLiteral(": short.trx, line 2: 3 of 6 fields");
        // The message quotes the one part that failed, "x", and not the whole value.
        QTest::newRow(c + " bad --from") << command << QStringList{QStringLiteral("good.trx"), QStringLiteral("--from"),
                                                                   QStringLiteral("1,x,3")}
                                         << 2 << command + QStringLiteral(": --from \"x\" is not a number");
        QTest::newRow(c + " no program") << command << QStringList() << 2
                                         << command + QStringLiteral(": no program given");
    }
    QTest::newRow("rehearse short --limits")
        << QStringLiteral("rehearse") << QStringList{QStringLiteral("good.trx"), QStringLiteral("--limits=1,2,3")} << 2
        << QStringLiteral("rehearse: --limits needs 6 numbers");
}

// Writes all the sample files for each table row, whichever of them the row uses. none.trx is left
// out on purpose, as the case for it needs a file that is not there.
void TstModelCommands::badInput()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY(writeProgram(m_dir.filePath(QStringLiteral("good.trx")), {QStringLiteral("514;1;5")}));
    QVERIFY(writeProgram(m_dir.filePath(QStringLiteral("notes.txt")), {QStringLiteral("514;1;5")}));
    // mkpath() succeeds when the folder is there already, which it is from the second table row
    // on; mkdir() would fail then.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.trx")));
    {
        // The inner block closes both files, and so writes out their buffers, before the tool is
        // started.
        QFile f(m_dir.filePath(QStringLiteral("header.trx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rows\r\n514;1;5;;;;\r\n");
        QFile g(m_dir.filePath(QStringLiteral("short.trx")));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("row;2;device;TRX7150\r\n514;1;5\r\n514;1;6\r\n");
    }
    const ToolRun run = runTool(QStringList{command} + args, m_dir.path());
    QCOMPARE(run.code, code);
    // Nothing may go to stdout, so a caller that saves it as a CSV or a report does not get an
    // error text in it.
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    // One line end means one message: no usage text and no second error after it.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
}

// QProcess needs no more than a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TstModelCommands)
#include "tst_modelcommands.moc"

// trx7150-tool compile: same bytes as the compiler, clear failures.
#include "commands.h"
#include "programcompiler.h"
#include "programfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What the command writes on stderr while it lives.
class StderrLines
{
public:
    StderrLines()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~StderrLines() { restore(); }
    QStringList lines()
    {
        restore();
        QFile written(m_file.fileName());
        if (!written.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(CompileCommand, WritesEloBesideProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<ProgramRow> rows(3);
    rows[0].code = 0x103;
    rows[0].texts[0] = "1";
    rows[0].texts[1] = "50.5";
    rows[2].code = 0x401;
    rows[2].texts[0] = "2";
    rows[2].texts[1] = "1";
    const QString trx = dir.filePath("demo.trx");
    ASSERT_TRUE(ProgramFile::write(trx, rows, nullptr));

    EXPECT_EQ(compileCommand({trx}), 0);
    QByteArray expected;
    ASSERT_TRUE(ProgramCompiler::compile(rows, expected, nullptr));
    EXPECT_EQ(readAll(dir.filePath("demo.elo")), expected);
}

// A program longer than one stored program: its parts beside it, the first
// the same bytes as a compile of its rows.
TEST(CompileCommand, WritesPartsOfALongProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<ProgramRow> rows(ProgramCompiler::MaxRows + 10);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].code = 0x203;
        rows[i].texts[0] = "3";
        rows[i].texts[1] = QString::number(i % 7);
    }
    const QString trx = dir.filePath("long.trx");
    ASSERT_TRUE(ProgramFile::write(trx, rows, nullptr));

    EXPECT_EQ(compileCommand({trx}), 0);
    QByteArray first;
    ASSERT_TRUE(ProgramCompiler::compile(rows.mid(0, ProgramCompiler::MaxRows), first, nullptr));
    EXPECT_EQ(readAll(dir.filePath("long.elo")), first);
    EXPECT_EQ(readAll(dir.filePath("long_p2.elo")).size(), 10 * ProgramCompiler::RecordSize);
}

// Where the parts of a long program end follows the machine's heights: a
// drawing's program (travel at Z 6, cut at Z 10) ends its first part after
// a move of Z to 6 by default, after a move of Z to 10 when told that +Z is
// up with 10 as the travel height.
TEST(CompileCommand, PartsEndAfterLiftsToTheTravelHeight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<ProgramRow> rows;
    auto z = [](const char *height) {
        ProgramRow r;
        r.code = 0x202;
        r.texts[0] = "4";
        r.texts[1] = "0";
        r.texts[2] = "0";
        r.texts[3] = height;
        return r;
    };
    ProgramRow cut;
    cut.code = 0x203;
    cut.texts[0] = "3";
    cut.texts[1] = "1";
    cut.texts[2] = "1";
    while (rows.size() < ProgramCompiler::MaxRows + 100)
        rows << z("6") << cut << z("10") << cut << cut;
    const QString trx = dir.filePath("drawn.trx");
    ASSERT_TRUE(ProgramFile::write(trx, rows, nullptr));
    const struct
    {
        QStringList options;
        const char *after;
    } cases[] = {
        {{}, "6"},
        {{"--travel-height", "6", "--work-height", "10"}, "6"},
        {{"--travel-height", "10", "--work-height", "6"}, "10"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(compileCommand(QStringList{trx} + c.options), 0);
        const QByteArray first = readAll(dir.filePath("drawn.elo"));
        const int count = first.size() / ProgramCompiler::RecordSize;
        ASSERT_GT(count, 2);
        ASSERT_LT(count, rows.size());
        const ProgramRow &last = rows.at(count - 1);
        EXPECT_EQ(last.code, 0x202) << c.after;
        EXPECT_EQ(last.texts[3], c.after);
    }
}

// A program compiled once, then given values its functions cannot take:
// each is named on one line of stderr, nothing is written, and the files the
// earlier compile left (the parts of a longer one included) are removed.
TEST(CompileCommand, RefusedProgramNamesEachValueAndLeavesNoCompiledFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString trx = dir.filePath("demo.trx");
    ASSERT_TRUE(writeRaw(trx, "row;2;device;TRX7150\r\n769;5;;;;;\r\n514;3;1;2;3;;\r\n"));
    ASSERT_EQ(compileCommand({trx}), 0);
    ASSERT_TRUE(QFile::exists(dir.filePath("demo.elo")));
    ASSERT_TRUE(writeRaw(dir.filePath("demo_p2.elo"), "an earlier, longer compile"));
    ASSERT_TRUE(writeRaw(dir.filePath("other.elo"), "another program's"));

    const QByteArray invalid("row;3;device;TRX7150\r\n769;5;;;;;\r\n514;9;1;2;3;;\r\n514;3;ten;2;3;;\r\n");
    ASSERT_TRUE(writeRaw(trx, invalid));
    StderrLines err;
    EXPECT_EQ(compileCommand({trx}), 1);
    const QStringList lines = err.lines();
    const QStringList expected{
        QString("compile: %1: row 2, Para1: axis mask 9 is outside 1..7").arg(trx),
        QString("compile: %1: row 3, Para2: \"ten\" is not a number").arg(trx),
        QString("compile: removed %1 (written by an earlier compile of this program)").arg(dir.filePath("demo.elo")),
        QString("compile: removed %1 (written by an earlier compile of this program)").arg(dir.filePath("demo_p2.elo")),
        QString("compile: %1: 2 values the functions cannot take; nothing written").arg(trx)};
    EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.elo"}, QDir::Files), QStringList{"other.elo"});
    EXPECT_EQ(readAll(trx), invalid);
}

struct BadInput
{
    const char *name;
    const char *file;          // file to create, or nullptr
    QByteArray content;
    QStringList args;          // "%d" stands for the temporary folder
};

class CompileCommandBad : public ::testing::TestWithParam<BadInput> {};

TEST_P(CompileCommandBad, FailsWithoutWriting)
{
    const BadInput c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (c.file)
        ASSERT_TRUE(writeRaw(dir.filePath(c.file), c.content));
    QStringList args;
    for (QString a : c.args)
        args << a.replace("%d", dir.path());
    EXPECT_NE(compileCommand(args), 0);
    QDir d(dir.path());
    EXPECT_TRUE(d.entryList({"*.elo"}, QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CompileCommandBad,
    ::testing::Values(
        BadInput{"noArguments", nullptr, {}, {}},
        BadInput{"twoArguments", "a.trx", "row;0;device;TRX7150\r\n", {"%d/a.trx", "%d/a.trx"}},
        // The machine's heights: both or neither, read as the workstation reads them.
        BadInput{"travelHeightAlone", "a.trx", "row;0;device;TRX7150\r\n", {"%d/a.trx", "--travel-height", "6"}},
        BadInput{"heightNotANumber", "a.trx", "row;0;device;TRX7150\r\n",
                 {"%d/a.trx", "--travel-height", "6O", "--work-height", "10"}},
        BadInput{"heightsEqual", "a.trx", "row;0;device;TRX7150\r\n",
                 {"%d/a.trx", "--travel-height", "5", "--work-height", "5"}},
        BadInput{"unknownOption", "a.trx", "row;0;device;TRX7150\r\n", {"%d/a.trx", "--travel", "5"}},
        BadInput{"missingFile", nullptr, {}, {"%d/none.trx"}},
        BadInput{"directory", nullptr, {}, {"%d"}},
        BadInput{"notTrx", "a.txt", "row;0;device;TRX7150\r\n", {"%d/a.txt"}},
        BadInput{"badHeader", "a.trx", "hello\r\n", {"%d/a.trx"}},
        BadInput{"shortRow", "a.trx", "row;1;device;TRX7150\r\n257;1\r\n", {"%d/a.trx"}},
        // Values the functions cannot take: an axis mask outside 1..7, a
        // word in a number cell, a fraction in a whole-number cell.
        BadInput{"axisMaskOutside", "a.trx", "row;1;device;TRX7150\r\n514;9;;;;;\r\n", {"%d/a.trx"}},
        BadInput{"wordInNumberCell", "a.trx", "row;2;device;TRX7150\r\n769;1;;;;;\r\n514;3;ten;;;;\r\n",
                 {"%d/a.trx"}},
        BadInput{"fractionInWholeNumberCell", "a.trx", "row;1;device;TRX7150\r\n769;2.5;;;;;\r\n", {"%d/a.trx"}},
        // Too long for one stored program, and it cannot run in parts: its
        // first row ("Exit") would end it before the second part.
        BadInput{"exitBeforeTheLastPart", "a.trx",
                 QByteArray("row;65537;device;TRX7150\r\n775;;;;;;\r\n") + QByteArray("0;;;;;;\r\n").repeated(65536),
                 {"%d/a.trx"}}),
    [](const ::testing::TestParamInfo<BadInput> &info) { return std::string(info.param.name); });

} // namespace

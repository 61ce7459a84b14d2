// trx7150-tool compile: same bytes as the compiler, clear failures.
#include "commands.h"
#include "programcompiler.h"
#include "programfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        BadInput{"missingFile", nullptr, {}, {"%d/none.trx"}},
        BadInput{"directory", nullptr, {}, {"%d"}},
        BadInput{"notTrx", "a.txt", "row;0;device;TRX7150\r\n", {"%d/a.txt"}},
        BadInput{"badHeader", "a.trx", "hello\r\n", {"%d/a.trx"}},
        BadInput{"shortRow", "a.trx", "row;1;device;TRX7150\r\n257;1\r\n", {"%d/a.trx"}},
        // Too long for one stored program, and it cannot run in parts: its
        // first row ("Exit") would end it before the second part.
        BadInput{"exitBeforeTheLastPart", "a.trx",
                 QByteArray("row;65537;device;TRX7150\r\n775;;;;;;\r\n") + QByteArray("0;;;;;;\r\n").repeated(65536),
                 {"%d/a.trx"}}),
    [](const ::testing::TestParamInfo<BadInput> &info) { return std::string(info.param.name); });

} // namespace

// Function table, program file, compiler and program model, without widgets.
#include "chunkedarray.h"
#include "functiontable.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programmodel.h"
#include "programnumber.h"
#include "programrowstore.h"
#include "programstorefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

namespace {

using Kind = FunctionTable::ParamKind;

// Builds a row in the order of the file's fields: four parameters, then the remark as the fifth
// text. Parameters are texts, as a user types them, so that spellings like "1e-3" or "abc" can be
// tested too.
ProgramRow row(uint16_t code, const QString &p1 = QString(), const QString &p2 = QString(),
               const QString &p3 = QString(), const QString &p4 = QString(), const QString &remark = QString())
{
    ProgramRow r;
    r.code = code;
    r.texts[0] = p1;
    r.texts[1] = p2;
    r.texts[2] = p3;
    r.texts[3] = p4;
    r.texts[4] = remark;
    return r;
}

// Bytes as "03 01 00", so that a failed comparison shows which byte differs.
std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// A file that can't be opened gives a marker and not an empty array; otherwise a test that expects
// an empty file, as Compiler.WritesFile does, would pass without one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// ---- Function table -------------------------------------------------------

struct PositionCase
{
    int position;
    bool known;
    // Not compared when the position is unknown.
    uint16_t code;
};

class FunctionTablePosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(FunctionTablePosition, CodeOfPosition)
{
    const PositionCase c = GetParam();
    // A value that is no expected code: after a refused position it must still be there, so the
    // call may write its result only on success.
    uint16_t code = 0xBEEF;
    EXPECT_EQ(FunctionTable::codeOfPosition(c.position, code), c.known);
    EXPECT_EQ(code, c.known ? c.code : 0xBEEF) << "position " << c.position;
}

// 0 and 27 are the first and last positions, -1 and 28 the neighbours outside. 26 and 27 have
// codes although the chooser list, with its 26 entries, ends at 25.
INSTANTIATE_TEST_SUITE_P(Positions, FunctionTablePosition,
                         ::testing::Values(PositionCase{0, true, 0x000}, PositionCase{1, true, 0x103},
                                           PositionCase{3, true, 0x101}, PositionCase{7, true, 0x20A},
                                           PositionCase{11, true, 0x20B}, PositionCase{25, true, 0x20C},
                                           PositionCase{26, true, 0x20D}, PositionCase{27, true, 0x20E},
                                           PositionCase{-1, false, 0}, PositionCase{28, false, 0}),
                         [](const ::testing::TestParamInfo<PositionCase> &info) {
                             // Test names may not hold a minus sign, so -1 becomes "minus1".
                             const int p = info.param.position;
                             return (p < 0 ? std::string("minus") : std::string("pos")) + std::to_string(p < 0 ? -p : p);
                         });

struct NameCase
{
    uint16_t code;
    const char *name;
};

class FunctionTableName : public ::testing::TestWithParam<NameCase> {};

// A code without a name gives an empty text, whether it is in the table (0x20D, 0x20E) or not
// (0x999, 0xFFFF), so an empty name does not tell that a code is unknown.
TEST_P(FunctionTableName, NameOfCode)
{
    EXPECT_EQ(FunctionTable::nameOfCode(GetParam().code).toStdString(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, FunctionTableName,
                         ::testing::Values(NameCase{0x000, "---"}, NameCase{0x101, "Set Line Para"},
                                           NameCase{0x20C, "Wait Axis Home Done"}, NameCase{0x402, "Ex Output Op"},
                                           NameCase{0x20D, ""}, NameCase{0x20E, ""}, NameCase{0x999, ""},
                                           NameCase{0xFFFF, ""}),
                         [](const ::testing::TestParamInfo<NameCase> &info) {
                             // The hexadecimal code gives each case a name made of letters and
                             // digits.
                             return "code" + QByteArray::number(info.param.code, 16).toUpper().toStdString();
                         });

TEST(FunctionTable, ChooserListMatchesCodesAndNames)
{
    const QStringList list = FunctionTable::chooserList();
    // Checked first, as first() and last() need a list that is not empty.
    ASSERT_EQ(list.size(), 26);
    EXPECT_EQ(list.first(), QStringLiteral("---"));
    EXPECT_EQ(list.last(), QStringLiteral("Wait Axis Home Done"));
    // An entry's place in the list is its position in the table. If the two orders came apart,
    // choosing one function would set the code of another.
    for (int pos = 0; pos < list.size(); ++pos) {
        uint16_t code = 0;
        ASSERT_TRUE(FunctionTable::codeOfPosition(pos, code));
        EXPECT_EQ(FunctionTable::nameOfCode(code), list.at(pos)) << "position " << pos;
    }
}

// Two different answers look alike in kinds: a known function without parameters returns true, an
// unknown code returns false, and both leave four times None. A caller has to look at the return
// value to tell them apart.
TEST(FunctionTable, Kinds)
{
    FunctionTable::Kinds kinds;
    const FunctionTable::Kinds none = {Kind::None, Kind::None, Kind::None, Kind::None};
    ASSERT_TRUE(FunctionTable::kindsOfCode(0x302, kinds));   // Wait
    EXPECT_EQ(kinds, none);
    ASSERT_TRUE(FunctionTable::kindsOfCode(0x307, kinds));   // Exit
    EXPECT_EQ(kinds, none);
    EXPECT_FALSE(FunctionTable::kindsOfCode(0x999, kinds));
    EXPECT_EQ(kinds, none);

    // "Ex Input Jump" is the only function with four integer parameters.
    const FunctionTable::Kinds fourInts = {Kind::Integer, Kind::Integer, Kind::Integer, Kind::Integer};
    // Counted over the whole table, so that a second function of this kind fails the test as much
    // as the loss of the one there is.
    int withFourInts = 0;
    for (int pos = 0; pos < FunctionTable::PositionCount; ++pos) {
        uint16_t code = 0;
        FunctionTable::codeOfPosition(pos, code);
        ASSERT_TRUE(FunctionTable::kindsOfCode(code, kinds)) << "position " << pos;
        if (kinds == fourInts) {
            ++withFourInts;
            EXPECT_EQ(code, 0x306);
        }
    }
    EXPECT_EQ(withFourInts, 1);
}

// ---- Program file ---------------------------------------------------------

TEST(ProgramFile, WritesHeaderRowsAndCrLf)
{
    // An empty program is a header with the count 0, not an empty file, which the parser names as
    // a problem.
    EXPECT_EQ(ProgramFile::serialize({}), QByteArray("row;0;device;TRX7150\r\n"));
    // Codes are written in decimal (0x101 is 257), and each row ends with a semicolon after its
    // remark.
    EXPECT_EQ(ProgramFile::serialize({row(0x101, "80", "200", "200", "", "fast")}),
              QByteArray("row;1;device;TRX7150\r\n257;80;200;200;;fast;\r\n"));
    // No function is written as code 0; 0xFFFF as its decimal value.
    EXPECT_EQ(ProgramFile::serialize({row(0), row(0xFFFF, "1")}),
              QByteArray("row;2;device;TRX7150\r\n0;;;;;;\r\n65535;1;;;;;\r\n"));
}

// Parameters and remarks are kept as typed: " spaced " keeps its blanks and "1e-3" its spelling.
// Rows must compare equal after reading, and writing them again must give the same bytes.
TEST(ProgramFile, RoundTripKeepsEveryText)
{
    const QVector<ProgramRow> rows = {
        row(0x103, "1", "50.5", "200", "200", QStringLiteral("Größe, 进给")),
        row(0),
        row(0x20D, "-3", "1e-3", "", " spaced ", ""),
        row(0x302, "", "", "", "", "wait here"),
    };
    const QByteArray bytes = ProgramFile::serialize(rows);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));   // no byte-order mark
    const ProgramFile::ReadResult back = ProgramFile::parse(bytes, QStringLiteral("p.trx"));
    EXPECT_TRUE(back.problems.isEmpty()) << back.problems.join('\n').toStdString();
    EXPECT_EQ(back.rows, rows);
    EXPECT_EQ(ProgramFile::serialize(back.rows), bytes);
}

// One file content and what reading it gives. Problems don't exclude rows: a short line, for
// example, is named and still read with its other fields empty.
struct ParseCase
{
    const char *name;
    QByteArray content;
    int rows;
    uint16_t code0;        // code of row 0 when there is one
    const char *texts0;    // row 0's texts joined with "|"
    QVector<int> problemLines;
};

class ProgramFileParse : public ::testing::TestWithParam<ParseCase> {};

// Checks the row count, the first row and the line each problem is named for, but not the wording
// after that.
TEST_P(ProgramFileParse, Reads)
{
    const ParseCase c = GetParam();
    const ProgramFile::ReadResult r = ProgramFile::parse(c.content, QStringLiteral("D/p.trx"));
    // Stops the test on a wrong count, as rows[0] below needs a row.
    ASSERT_EQ(r.rows.size(), c.rows);
    if (c.rows > 0) {
        EXPECT_EQ(r.rows[0].code, c.code0);
        QStringList texts;
        for (const QString &t : r.rows[0].texts)
            texts << t;
        EXPECT_EQ(texts.join('|').toStdString(), c.texts0);
    }
    ASSERT_EQ(r.problems.size(), c.problemLines.size()) << r.problems.join('\n').toStdString();
    for (int i = 0; i < c.problemLines.size(); ++i) {
        const QString expected = QStringLiteral("D/p.trx, line %1:").arg(c.problemLines[i]);
        EXPECT_TRUE(r.problems[i].startsWith(expected)) << r.problems[i].toStdString();
    }
}

// The reader of the editor, fed the whole file and fed it one byte at a
// time, reads what ProgramFile reads and names the same problems.
QVector<ProgramRow> rowsOf(const ProgramRowStore &store)
{
    // Takes the rows out of the store one by one, so that they can be compared with the vector
    // ProgramFile gives.
    QVector<ProgramRow> out;
    for (int r = 0; r < store.size(); ++r)
        out.append(store.row(r));
    return out;
}

// Runs the same cases through the second reader, with ProgramFile as the measure. A change in what
// one of them accepts, or in the wording of a problem, has to be made in both.
TEST_P(ProgramFileParse, StoreReaderAgrees)
{
    const ParseCase c = GetParam();
    const ProgramFile::ReadResult expected = ProgramFile::parse(c.content, QStringLiteral("D/p.trx"));
    const ProgramStoreFile::ReadResult whole = ProgramStoreFile::parse(c.content, QStringLiteral("D/p.trx"));
    EXPECT_EQ(rowsOf(whole.rows), expected.rows);
    EXPECT_EQ(whole.problems, expected.problems);

    // Single bytes put a break at every possible place: between CR and LF, inside the byte-order
    // mark and inside a UTF-8 character. Rows are taken out after each byte, so the reader must
    // also keep its line count across takeRows().
    ProgramStoreReader reader(QStringLiteral("D/p.trx"));
    ProgramRowStore bytewise;
    for (int i = 0; i < c.content.size(); ++i) {
        reader.feed(c.content.constData() + i, 1);
        bytewise.appendStore(reader.takeRows());
    }
    // A last line without a line end is complete only now, so the rows have to be taken once more
    // after finish().
    reader.finish();
    bytewise.appendStore(reader.takeRows());
    EXPECT_EQ(rowsOf(bytewise), expected.rows);
    EXPECT_EQ(reader.problems(), expected.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProgramFileParse,
    ::testing::Values(
        ParseCase{"lf", "row;1;device;TRX7150\n257;80;200;200;;fast;\n", 1, 0x101, "80|200|200||fast", {}},
        ParseCase{"noFinalLineEnd", "row;1;device;TRX7150\r\n257;80;;;;x;", 1, 0x101, "80||||x", {}},
        ParseCase{"bom", "\xEF\xBB\xBFrow;1;device;TRX7150\r\n0;;;;;;\r\n", 1, 0, "||||", {}},
        ParseCase{"minusOne", "row;1;device;TRX7150\r\n-1;;;;;;\r\n", 1, 0xFFFF, "||||", {}},
        ParseCase{"lowSixteenBits", "row;1;device;TRX7150\r\n70000;;;;;;\r\n", 1, 70000 & 0xFFFF, "||||", {}},
        ParseCase{"extraFieldsIgnored", "row;1;device;TRX7150\r\n769;5;;;;r;x;y;\r\n", 1, 0x301, "5||||r", {}},
        ParseCase{"headerNotNumber", "row;abc;device;TRX7150\r\n257;1;2;3;;;\r\n", 0, 0, "", {1}},
        ParseCase{"headerNegative", "row;-2;device;TRX7150\r\n", 0, 0, "", {1}},
        ParseCase{"headerOneField", "row\r\n", 0, 0, "", {1}},
        ParseCase{"empty", "", 0, 0, "", {1}},
        ParseCase{"missingFields", "row;1;device;TRX7150\r\n515;3;10\r\n", 1, 0x203, "3|10|||", {2}},
        ParseCase{"loneCarriageReturnKept", "row;1;device;TRX7150\r\n257;1\r2;;;;;\r\n", 1, 0x101, "1\r2||||", {2}},
        // Texts beyond ASCII read as they are written; a line separator
        // (U+2028) is named, another character of the same lead byte is not.
        ParseCase{"utf8Texts", "row;1;device;TRX7150\r\n769;Gr\xC3\xB6\xC3\x9F" "e;1;\x7F;;\xE8\xBF\x9B\xE7\xBB\x99;\r\n", 1,
                  0x301, "Gr\xC3\xB6\xC3\x9F" "e|1|\x7F||\xE8\xBF\x9B\xE7\xBB\x99", {}},
        ParseCase{"lineSeparatorNamed", "row;1;device;TRX7150\r\n769;1;;;;a\xE2\x80\xA8" "b;\r\n", 1, 0x301,
                  "1||||a\xE2\x80\xA8" "b", {2}},
        ParseCase{"hyphenNotNamed", "row;1;device;TRX7150\r\n769;1;;;;a\xE2\x80\x90" "b;\r\n", 1, 0x301,
                  "1||||a\xE2\x80\x90" "b", {}},
        ParseCase{"codeNotNumber", "row;1;device;TRX7150\r\nabc;1;2;3;4;5;\r\n", 1, 0, "1|2|3|4|5", {2}},
        ParseCase{"missingLinesPadded", "row;3;device;TRX7150\r\n770;;;;;;\r\n", 3, 0x302, "||||", {3}},
        ParseCase{"hugeCountNotPadded", "row;2000000000;device;TRX7150\r\n770;;;;;;\r\n", 1, 0x302, "||||", {1}},
        // More rows than the compiler can number are not made up either.
        ParseCase{"countBeyondCompilerNotPadded", "row;65537;device;TRX7150\r\n770;;;;;;\r\n", 1, 0x302, "||||", {1}},
        ParseCase{"countAtCompilerLimitPadded", "row;65536;device;TRX7150\r\n770;;;;;;\r\n", 65536, 0x302, "||||", {3}},
        ParseCase{"linesBeyondCount", "row;1;device;TRX7150\r\n770;;;;;;\r\n771;4;;;;;\r\n", 1, 0x302, "||||", {3}}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

// Files read into the editor's store and written back: what the workstation
// writes comes back byte for byte; other spellings of the same program come
// back in the written form.
struct RoundTripCase
{
    const char *name;
    QByteArray content;
    QByteArray written;   // empty: the content itself
};

class ProgramStoreRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Takes one content along three ways: read at once and serialized, read in batches and serialized,
// and written to a second file. All three must give the same bytes.
TEST_P(ProgramStoreRoundTrip, WritesBackByteForByte)
{
    const RoundTripCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("p.trx");
    {
        // Closed at the end of the inner block, so the content is on disk before it is read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
    }
    // An empty value means the content must come back unchanged; the cases with a second text are
    // those whose spelling is put right on writing.
    const QByteArray expected = c.written.isEmpty() ? c.content : c.written;
    ProgramStoreFile::ReadResult read = ProgramStoreFile::read(path);
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(ProgramStoreFile::serialize(read.rows), expected);
    // Read in batches handed over as they come, as the editor opens it.
    ProgramRowStore batches;
    int handedOver = 0;
    // With a callback, rows are handed over while the file is still being read. Each batch is
    // appended in the order it comes, which is the order of the file.
    read = ProgramStoreFile::read(path, [&](ProgramRowStore &&rows) {
        ++handedOver;
        batches.appendStore(std::move(rows));
    });
    ASSERT_TRUE(read.opened);
    // The rows that were not handed over come back in the result. Without this step the end of the
    // program would be lost, or all of it if no batch was handed over.
    batches.appendStore(std::move(read.rows));
    EXPECT_EQ(ProgramStoreFile::serialize(batches), expected);
    const QString back = dir.filePath("back.trx");
    QString error;
    ASSERT_TRUE(ProgramStoreFile::write(back, batches, &error)) << error.toStdString();
    EXPECT_EQ(readAll(back), expected);
    // Written from rows, the file is the same (text that is not UTF-8
    // cannot pass through a QString unchanged).
    if (std::string(c.name) != "badUtf8")
        EXPECT_EQ(ProgramFile::serialize(rowsOf(batches)), expected);
}

QByteArray manyRows(int n)
{
    QByteArray out = "row;" + QByteArray::number(n) + ";device;TRX7150\r\n";
    for (int i = 0; i < n; ++i)
        out += "515;3;" + QByteArray::number(i * 0.25) + ";-" + QByteArray::number(i) + ";;line " + QByteArray::number(i) + ";\r\n";
    return out;
}

// In the cases with a second text, reading mends the content and writing shows it: -1 comes back
// as 65535, LF as CRLF, a short line gets its missing semicolons, and a line missing under a count
// of 2 becomes "0;;;;;;". The byte-order mark is dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramStoreRoundTrip,
    ::testing::Values(
        RoundTripCase{"noRows", "row;0;device;TRX7150\r\n", {}},
        RoundTripCase{"plain", "row;2;device;TRX7150\r\n257;80;200;200;;fast;\r\n0;;;;;;\r\n", {}},
        RoundTripCase{"utf8Remark", "row;1;device;TRX7150\r\n769;250;;;;\xE8\xBF\x9B\xE7\xBB\x99 \xC3\xBC;\r\n", {}},
        RoundTripCase{"emptyRowsAndCodes", "row;3;device;TRX7150\r\n0;;;;;;\r\n65535;;;;;;\r\n1;;;;;;\r\n", {}},
        // A text longer than one length byte holds, and one longer than a text block.
        RoundTripCase{"longRemark", "row;1;device;TRX7150\r\n769;1;;;;" + QByteArray(300, 'x') + ";\r\n", {}},
        RoundTripCase{"hugeRemark", "row;1;device;TRX7150\r\n769;1;;;;" + QByteArray(200000, 'y') + ";\r\n", {}},
        // More rows than the first batch and the first piece of the file.
        RoundTripCase{"manyRows", manyRows(20000), {}},
        // Bytes that are not UTF-8 are kept as they are.
        RoundTripCase{"badUtf8", "row;1;device;TRX7150\r\n769;1;;;;\xFF\xFE;\r\n", {}},
        RoundTripCase{"lf", "row;1;device;TRX7150\n257;80;;;;x;\n", "row;1;device;TRX7150\r\n257;80;;;;x;\r\n"},
        RoundTripCase{"bom", "\xEF\xBB\xBFrow;1;device;TRX7150\r\n0;;;;;;\r\n", "row;1;device;TRX7150\r\n0;;;;;;\r\n"},
        RoundTripCase{"minusOne", "row;1;device;TRX7150\r\n-1;;;;;;\r\n", "row;1;device;TRX7150\r\n65535;;;;;;\r\n"},
        RoundTripCase{"missingFields", "row;1;device;TRX7150\r\n515;3;10\r\n", "row;1;device;TRX7150\r\n515;3;10;;;;\r\n"},
        RoundTripCase{"missingLines", "row;2;device;TRX7150\r\n770;;;;;;\r\n", "row;2;device;TRX7150\r\n770;;;;;;\r\n0;;;;;;\r\n"}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// The editor can tell by a snapshot whether a program differs from an earlier state. The
// comparison goes by content, so an edit that is taken back counts as no change.
TEST(ProgramRowStore, EditsKeepOtherRowsAndSnapshotsCompareByContent)
{
    ProgramRowStore store;
    store.append(row(0x301, "5", "", "", "", "first"));
    store.append(row(0x302));
    store.append(row(0x101, "80", "200", "200", "", QString(300, QLatin1Char('r'))));
    // The program as it is now; the edits below are compared with this one snapshot.
    const ProgramRowStore::Records saved = store.snapshot();
    EXPECT_TRUE(store.sameAs(saved));
    store.setText(0, 0, "6");
    EXPECT_FALSE(store.sameAs(saved));
    // Only the first parameter may change; the code and the remark of the same row stay.
    EXPECT_EQ(store.row(0), row(0x301, "6", "", "", "", "first"));
    store.setText(0, 0, "5");   // written anew, the same content
    EXPECT_TRUE(store.sameAs(saved));
    // Swapping changes no text, only the order, and that has to count as a difference until the
    // second swap restores it.
    store.swap(0, 2);
    EXPECT_FALSE(store.sameAs(saved));
    store.swap(0, 2);
    EXPECT_TRUE(store.sameAs(saved));
    // A frozen copy keeps the rows as they were, whatever is edited after.
    const ProgramRowStore frozen = store.frozenCopy();
    store.setText(2, 4, "changed");
    // Moves the row with the changed remark from index 2 to 1, where it is looked up below. The
    // frozen copy must still have three rows, with the long remark at index 2.
    store.remove(0, 1);
    EXPECT_EQ(frozen.size(), 3);
    EXPECT_EQ(frozen.row(2).texts[4], QString(300, QLatin1Char('r')));
    EXPECT_EQ(store.row(1).texts[4], QString("changed"));
}

// ---- Records in shared chunks ----------------------------------------------------

enum class ChunkEdit { Set, Insert, Remove, Append };

struct ChunkCase
{
    const char *name;
    int size;   // values before the edit
    ChunkEdit edit;
    // The index of the first value the edit touches; Append does not use it.
    int at;
    // How many values are set, inserted, removed or appended.
    int count;
};

// Found by GoogleTest through the type's namespace; without it a failure would print the case as
// raw bytes.
void PrintTo(const ChunkCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChunkedRecords : public ::testing::TestWithParam<ChunkCase>
{
};

// An edit gives the values a plain array would hold, and a copy taken
// before it (a snapshot, a frozen copy) keeps the values it had.
TEST_P(ChunkedRecords, EditsLikeAnArrayAndLeaveCopiesAlone)
{
    const ChunkCase &c = GetParam();
    ChunkedArray<int> values;
    QVector<int> want;
    for (int i = 0; i < c.size; ++i) {
        // Each value is its own index, so a value in the wrong place shows where it came from.
        values.append(i);
        want.append(i);
    }
    // Taken after filling and before the edit, so any write that reaches storage shared by the two
    // arrays shows in the copy.
    const ChunkedArray<int> copy = values;
    QVector<int> added;
    // -1, -2 and so on: negative, so a new value can't be mistaken for one of the old ones.
    for (int i = 0; i < c.count; ++i)
        added.append(-1 - i);
    switch (c.edit) {
    case ChunkEdit::Set:
        for (int i = 0; i < c.count; ++i) {
            // Writing through the index has to give values a chunk of its own first if the copy
            // still uses the same one.
            values[c.at + i] = added.at(i);
            want[c.at + i] = added.at(i);
        }
        break;
    case ChunkEdit::Insert:
        values.insert(c.at, added.constData(), added.size());
        // The plain array takes the values one at a time, each one place further on, which keeps
        // them in the order of added.
        for (int i = 0; i < c.count; ++i)
            want.insert(c.at + i, added.at(i));
        break;
    case ChunkEdit::Remove:
        values.remove(c.at, c.count);
        want.remove(c.at, c.count);
        break;
    case ChunkEdit::Append:
        values.append(added.constData(), added.size());
        want.append(added);
        break;
    }
    ASSERT_EQ(values.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        ASSERT_EQ(values.at(i), want.at(i)) << "value " << i;
    // Every chunk but the last is full.
    for (int k = 0; k + 1 < values.chunkCount(); ++k)
        ASSERT_EQ(values.chunk(k).size(), ChunkedArray<int>::kChunk) << "chunk " << k;
    // The copy must keep its length as well as its values.
    ASSERT_EQ(copy.size(), c.size);
    for (int i = 0; i < c.size; ++i)
        ASSERT_EQ(copy.at(i), i) << "copy's value " << i;
}

// Sizes and places below are given in chunks, so the cases still meet the borders if the chunk
// size changes.
constexpr int kC = ChunkedArray<int>::kChunk;

// 3 * kC + 5 values are three full chunks and a rest of 5. Setting 4 values from kC - 2 changes
// the last two of one chunk and the first two of the next. Removing kC + 2 from kC - 1 takes one
// value, a whole chunk and one more. Removing kC + 4 from 2 * kC + 1 ends exactly at the last
// value. Inserting at 2 * kC of 2 * kC finds no chunk with room and needs a new one.
INSTANTIATE_TEST_SUITE_P(
    Edits, ChunkedRecords,
    ::testing::Values(ChunkCase{"set_in_a_shared_chunk", 3 * kC + 5, ChunkEdit::Set, kC + 7, 1},
                      ChunkCase{"set_across_a_chunk_border", 3 * kC + 5, ChunkEdit::Set, kC - 2, 4},
                      ChunkCase{"insert_at_the_start", 3 * kC + 5, ChunkEdit::Insert, 0, 3},
                      ChunkCase{"insert_at_a_chunk_border", 3 * kC + 5, ChunkEdit::Insert, 2 * kC, 2},
                      ChunkCase{"insert_more_than_a_chunk", 3 * kC + 5, ChunkEdit::Insert, kC + 9, kC + 3},
                      ChunkCase{"insert_at_the_end", 2 * kC, ChunkEdit::Insert, 2 * kC, 1},
                      ChunkCase{"insert_into_nothing", 0, ChunkEdit::Insert, 0, 2},
                      ChunkCase{"remove_within_a_chunk", 3 * kC + 5, ChunkEdit::Remove, kC + 3, 5},
                      ChunkCase{"remove_across_chunks", 3 * kC + 5, ChunkEdit::Remove, kC - 1, kC + 2},
                      ChunkCase{"remove_to_the_end", 3 * kC + 5, ChunkEdit::Remove, 2 * kC + 1, kC + 4},
                      ChunkCase{"remove_everything", 2 * kC + 1, ChunkEdit::Remove, 0, 2 * kC + 1},
                      ChunkCase{"append_past_a_chunk_border", kC - 1, ChunkEdit::Append, 0, 3}),
    [](const ::testing::TestParamInfo<ChunkCase> &info) { return std::string(info.param.name); });

// A snapshot of a long program compares by content across its chunks, and
// a frozen copy keeps every row while the store is edited around it.
TEST(ProgramRowStore, LongSnapshotsAndFrozenCopies)
{
    // Five chunks and a rest of 17, so neither the length nor the last row falls on a border.
    const int n = 5 * ChunkedArray<int>::kChunk + 17;
    ProgramRowStore store;
    for (int i = 0; i < n; ++i)
        store.append(row(0x203, "3", QString::number(i), "1"));
    const ProgramRowStore::Records saved = store.snapshot();
    const ProgramRowStore frozen = store.frozenCopy();
    const int last = n - 1;
    // A difference in the very last row must be found, so the comparison can't stop after the
    // first chunks.
    store.setText(last, 1, "x");
    EXPECT_FALSE(store.sameAs(saved));
    store.setText(last, 1, QString::number(last));
    EXPECT_TRUE(store.sameAs(saved));
    // Moves all rows from the fourth on by two places; removing the two empty rows moves them
    // back. The store must then equal the snapshot again, although its records have been moved
    // twice.
    store.insertEmpty(3, 2);
    EXPECT_FALSE(store.sameAs(saved));
    store.remove(3, 2);
    EXPECT_TRUE(store.sameAs(saved));
    // A large removal at the front followed by an edit of the new first row: both change places
    // whose old content the frozen copy still has to give.
    store.remove(0, 2 * ChunkedArray<int>::kChunk);
    store.setText(0, 1, "edited");
    ASSERT_EQ(frozen.size(), n);
    // Every 97th row is enough to look into all parts of the program; the last row is checked
    // separately, as the steps may miss it.
    for (int i = 0; i < n; i += 97)
        ASSERT_EQ(frozen.row(i).texts[1], QString::number(i)) << "row " << i;
    EXPECT_EQ(frozen.row(last).texts[1], QString::number(last));
}

TEST(ProgramFile, WriteAndReadFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("p.trx");
    const QVector<ProgramRow> rows = {row(0x101, "80", "200", "200", "", "fast")};
    QString error;
    ASSERT_TRUE(ProgramFile::write(path, rows, &error)) << error.toStdString();
    // The file holds exactly what serialize() gives, so the tests of that text hold for files too.
    EXPECT_EQ(readAll(path), ProgramFile::serialize(rows));
    const ProgramFile::ReadResult back = ProgramFile::read(path);
    EXPECT_TRUE(back.opened);
    EXPECT_EQ(back.rows, rows);

    // A text the format cannot carry is refused and the old file stays.
    EXPECT_FALSE(ProgramFile::write(path, {row(0x101, "1;2")}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ProgramFile::write(path, {row(0x101, "", "", "", "", "two\nlines")}, &error));
    EXPECT_EQ(readAll(path), ProgramFile::serialize(rows));

    // opened tells a file that could not be read from a program without rows.
    EXPECT_FALSE(ProgramFile::read(dir.filePath("missing.trx")).opened);
}

// ---- Compiler -------------------------------------------------------------

struct RecordCase
{
    const char *name;
    ProgramRow row;
    // The row's place in the program, counted from 0; it is written into the record.
    int index;
    const char *record;
};

class CompilerRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CompilerRecord, Encodes)
{
    const RecordCase c = GetParam();
    // Filled with 0x55 so that a byte encodeRecord() leaves out shows up. Unused parameters have
    // to be written as zeros, not left alone.
    QByteArray record(ProgramCompiler::RecordSize, '\x55');
    ProgramCompiler::encodeRecord(c.row, c.index, record.data());
    EXPECT_EQ(hex(record), c.record);
}

// A record is 20 bytes, low byte first: two for the code, two for the row index and four for each
// parameter. Real values are 32-bit floats, so 50.5 (0x424A0000) is "00 00 4A 42"; the integer -7
// is "F9 FF FF FF", and index 258 (0x0102) is "02 01". A text that does not fit its kind gives 0,
// such as "1.0" in an integer cell. Texts in cells the function does not use, or under an unknown
// code, are not encoded.
INSTANTIATE_TEST_SUITE_P(
    Records, CompilerRecord,
    ::testing::Values(
        RecordCase{"setSinglePara", row(0x103, "1", "50.5", "200", "200"), 0,
                   "03 01 00 00 01 00 00 00 00 00 4A 42 00 00 48 43 00 00 48 43"},
        RecordCase{"line2IgnoresPara4", row(0x203, "3", "10", "-5", "7"), 1,
                   "03 02 01 00 03 00 00 00 00 00 20 41 00 00 A0 C0 00 00 00 00"},
        RecordCase{"wait", row(0x302, "1", "2", "3", "4"), 2,
                   "02 03 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        RecordCase{"localOutput", row(0x401, "2", "1", "9", "9"), 3,
                   "01 04 03 00 02 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"},
        RecordCase{"noFunction", row(0, "1", "2", "3", "4"), 5,
                   "00 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        RecordCase{"realTextInIntegerCell", row(0x103, "1.0", "abc", "", "-0.5"), 0,
                   "03 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 BF"},
        RecordCase{"negativeInteger", row(0x304, "-7", "65536"), 0,
                   "04 03 00 00 F9 FF FF FF 00 00 01 00 00 00 00 00 00 00 00 00"},
        RecordCase{"rowIndex258", row(0x301, "100"), 258,
                   "01 03 02 01 64 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        RecordCase{"unnamed20D", row(0x20D, "2", "1.5", "-2", "0.25"), 4,
                   "0D 02 04 00 02 00 00 00 00 00 C0 3F 00 00 00 C0 00 00 80 3E"},
        RecordCase{"unknownCodeZeroParameters", row(0x999, "1", "2", "3", "4"), 6,
                   "99 09 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}),
    [](const ::testing::TestParamInfo<RecordCase> &info) { return std::string(info.param.name); });

TEST(Compiler, OneRecordPerRowInOrder)
{
    QByteArray out;
    ASSERT_TRUE(ProgramCompiler::compile({row(0x103, "1"), row(0), row(0x302)}, out, nullptr));
    // Three rows of 20 bytes. The second and third records start at 20 and 40, and their first
    // four bytes are the code and the index.
    ASSERT_EQ(out.size(), 60);
    EXPECT_EQ(hex(out.mid(20, 4)), "00 00 01 00");
    EXPECT_EQ(hex(out.mid(40, 4)), "02 03 02 00");

    // out still holds the 60 bytes from before: compile() replaces the content and does not append
    // to it.
    ASSERT_TRUE(ProgramCompiler::compile({}, out, nullptr));
    EXPECT_TRUE(out.isEmpty());
}

// The index has two bytes in a record, so 65536 rows, numbered 0 to 65535, are the most that can
// be told apart. The last record ends its first four bytes with FF FF.
TEST(Compiler, RowLimit)
{
    QVector<ProgramRow> rows(ProgramCompiler::MaxRows);
    QByteArray out;
    QString error;
    ASSERT_TRUE(ProgramCompiler::compile(rows, out, &error));
    EXPECT_EQ(out.size(), 65536 * 20);
    EXPECT_EQ(hex(out.right(20).left(4)), "00 00 FF FF");

    // One row more is refused as a whole, and the message names the number of rows.
    rows.append(ProgramRow());
    EXPECT_FALSE(ProgramCompiler::compile(rows, out, &error));
    EXPECT_TRUE(error.contains("65537")) << error.toStdString();
}

TEST(Compiler, WritesFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("p.elo");
    // A program without rows compiles to an empty file, and that file has to exist.
    ASSERT_TRUE(ProgramCompiler::compileToFile({}, path, nullptr));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readAll(path).isEmpty());
    // Written over the empty file of the step before.
    ASSERT_TRUE(ProgramCompiler::compileToFile({row(0x302)}, path, nullptr));
    EXPECT_EQ(readAll(path).size(), 20);
    // Folders that are not there are not created; the call fails.
    EXPECT_FALSE(ProgramCompiler::compileToFile({}, dir.filePath("no/such/dir/p.elo"), nullptr));
}

// ---- Program model --------------------------------------------------------

struct InsertCase
{
    // The current row, or -1 when there is none.
    int current;
    int rows;
    // The index the new row gets, and insertRow() returns.
    int expected;
};

class ModelInsert : public ::testing::TestWithParam<InsertCase> {};

// A new row goes below the current one, so 3 of 5 gives 4; without a current row it goes to the
// end.
TEST_P(ModelInsert, BelowCurrentOrAtEnd)
{
    const InsertCase c = GetParam();
    ProgramModel m(QStringLiteral("p"));
    // insertRow(-1) appends and returns the new index, which setText() uses at once. The remark
    // holds the row's original number, for the check of the order below.
    for (int i = 0; i < c.rows; ++i)
        m.setText(m.insertRow(-1), 4, QString::number(i));
    EXPECT_EQ(m.insertRow(c.current), c.expected);
    ASSERT_EQ(m.rowCount(), c.rows + 1);
    EXPECT_EQ(m.rows()[c.expected], ProgramRow());
    // The other rows keep their order.
    int next = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        // next counts the old rows alone, so the rows behind the new one are expected with their
        // numbers unchanged.
        if (r != c.expected)
            EXPECT_EQ(m.rows()[r].texts[4], QString::number(next++));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ModelInsert,
                         ::testing::Values(InsertCase{-1, 0, 0}, InsertCase{-1, 5, 5}, InsertCase{3, 5, 4},
                                           InsertCase{0, 5, 1}, InsertCase{4, 5, 5}),
                         [](const ::testing::TestParamInfo<InsertCase> &info) {
                             return "rows" + std::to_string(info.param.rows) + "current"
                                    + (info.param.current < 0 ? std::string("None") : std::to_string(info.param.current));
                         });

TEST(ProgramModel, MoveRow)
{
    ProgramModel m(QStringLiteral("p"));
    for (int i = 0; i < 3; ++i)
        m.setText(m.insertRow(-1), 0, QString::number(i));
    // A move past either end changes nothing and returns the old index, so a caller can select the
    // returned row in each case.
    EXPECT_EQ(m.moveRow(0, -1), 0);
    EXPECT_EQ(m.moveRow(2, +1), 2);
    // Returns the row's new index. The order goes from 0, 1, 2 to 1, 0, 2.
    EXPECT_EQ(m.moveRow(0, +1), 1);
    EXPECT_EQ(m.rows()[0].texts[0], "1");
    EXPECT_EQ(m.rows()[1].texts[0], "0");
}

// A semicolon separates fields and a line end separates rows in the file, so these characters are
// refused when the text is entered and not first when it is saved. The hint tells the user why.
TEST(ProgramModel, RefusesTextsTheFileCannotHold)
{
    ProgramModel m(QStringLiteral("p"));
    const int r = m.insertRow(-1);
    QString hint;
    for (const char *bad : {"1;2", "a\nb", "a\r"}) {
        EXPECT_FALSE(m.setText(r, 0, QString::fromLatin1(bad), &hint)) << bad;
        EXPECT_FALSE(hint.isEmpty());
    }
    EXPECT_TRUE(m.setText(r, 0, QStringLiteral("12.5")));
    EXPECT_EQ(m.rows()[r].texts[0], "12.5");
}

struct NameProblemCase
{
    const char *name;
    bool acceptable;
};

class ModelName : public ::testing::TestWithParam<NameProblemCase> {};

// nameProblem() returns the reason a name can't be used, and an empty text when there is none.
TEST_P(ModelName, Validates)
{
    EXPECT_EQ(ProgramModel::nameProblem(QString::fromUtf8(GetParam().name)).isEmpty(), GetParam().acceptable)
        << GetParam().name;
}

// The name becomes a file name, so path separators, wildcards, the colon, control characters and
// ".." are refused, and so are names that are blank or start with a blank. A blank inside and
// letters beyond ASCII are accepted.
INSTANTIATE_TEST_SUITE_P(Names, ModelName,
                         ::testing::Values(NameProblemCase{"abc", true}, NameProblemCase{"prog 1", true},
                                           NameProblemCase{"进给-2", true}, NameProblemCase{"", false},
                                           NameProblemCase{"   ", false}, NameProblemCase{"a/b", false},
                                           NameProblemCase{"a\\b", false}, NameProblemCase{"a:b", false},
                                           NameProblemCase{"a*b", false}, NameProblemCase{"a?b", false},
                                           NameProblemCase{"a\tb", false}, NameProblemCase{"..", false},
                                           NameProblemCase{" x", false}),
                         [](const ::testing::TestParamInfo<NameProblemCase> &info) {
                             // The names under test hold characters a test name may not, so the
                             // index tells the cases apart.
                             return std::string(info.param.acceptable ? "accepted" : "refused") + std::to_string(info.index);
                         });

// The ending is removed in capitals too, and a path without a folder gives "." and not an empty
// text.
TEST(ProgramModel, PathParts)
{
    EXPECT_EQ(ProgramModel::nameFromPath("/d/e/prog1.trx"), "prog1");
    EXPECT_EQ(ProgramModel::dirFromPath("/d/e/prog1.trx"), "/d/e");
    EXPECT_EQ(ProgramModel::nameFromPath("prog1.TRX"), "prog1");
    EXPECT_EQ(ProgramModel::dirFromPath("prog1.trx"), ".");
}

// Compiled means: the ".elo" was written from exactly the rows there are now.
TEST(ProgramModel, CompiledOnlyWhileRowsUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProgramModel m(QStringLiteral("p"));
    EXPECT_FALSE(m.hasUnsavedChanges());
    // One row with a function is the first edit of a new, empty program, which has nothing to save
    // before it.
    m.setFunction(m.insertRow(-1), 0x302);
    EXPECT_TRUE(m.hasUnsavedChanges());

    QString error;
    EXPECT_FALSE(m.compile(&error));   // no directory yet
    EXPECT_FALSE(m.isCompiled());

    QString path;
    // Gives the program its folder; from here on compile() knows where to write.
    ASSERT_TRUE(m.save(dir.path(), &path, &error));
    EXPECT_EQ(path, dir.filePath("p.trx"));
    EXPECT_FALSE(m.hasUnsavedChanges());
    EXPECT_FALSE(m.isCompiled());   // saving alone never compiles

    ASSERT_TRUE(m.compile(&error)) << error.toStdString();
    EXPECT_TRUE(m.isCompiled());
    EXPECT_EQ(readAll(dir.filePath("p.elo")).size(), 20);

    // One edit undoes both states: the compiled file and the saved file no longer match the rows.
    m.setText(0, 0, QStringLiteral("5"));
    EXPECT_FALSE(m.isCompiled());
    EXPECT_TRUE(m.hasUnsavedChanges());
    // Compiles the rows as they are in the model, without saving them first; compiled and saved
    // are separate states.
    ASSERT_TRUE(m.compile(&error));
    EXPECT_TRUE(m.isCompiled());

    // Setting an equal text or function is no edit.
    m.setText(0, 0, QStringLiteral("5"));
    m.setFunction(0, 0x302);
    EXPECT_TRUE(m.isCompiled());

    // A failed compile leaves the program uncompiled (a program in parts
    // cannot carry an "Ex Input Jump").
    QVector<ProgramRow> refused(ProgramCompiler::MaxRows + 1);
    // One row more than a stored program holds forces a split into parts, which this function
    // rules out.
    refused[0] = row(0x306);
    m.setRows(refused);
    EXPECT_FALSE(m.compile(&error));
    EXPECT_FALSE(m.isCompiled());
    // Brings the model back to a compiled state, so that the next failure has something to undo.
    m.setRows({row(0x302)});
    ASSERT_TRUE(m.compile(&error));
    EXPECT_FALSE(m.save(dir.filePath("gone"), &path, &error));   // no such directory
    // The same rows compiled a moment ago, so it is the failed save that makes this fail, and the
    // program must not count as compiled any longer.
    EXPECT_FALSE(m.compile(&error));
    EXPECT_FALSE(m.isCompiled());
}

// The name comes from the file name without its ending and the folder from its path. A program
// just loaded has nothing to save but does not count as compiled.
TEST(ProgramModel, LoadTakesNameAndDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("prog1.trx");
    ASSERT_TRUE(ProgramFile::write(path, {row(0x101, "80")}, nullptr));
    ProgramModel m;
    QStringList problems;
    QString error;
    ASSERT_TRUE(m.load(path, &problems, &error));
    EXPECT_EQ(m.name(), "prog1");
    EXPECT_EQ(m.fileDir(), dir.path());
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_FALSE(m.hasUnsavedChanges());
    EXPECT_FALSE(m.isCompiled());
    EXPECT_TRUE(problems.isEmpty());
}

// Program numbers read as QString reads them: the same ok and the same bits
// for every spelling, the short way or not.
void expectSameAsQString(const QString &text)
{
    bool ok = false, expectedOk = false;
    const float value = ProgramNumber::toFloat(text, &ok);
    const float expected = text.toFloat(&expectedOk);
    EXPECT_EQ(ok, expectedOk) << text.toStdString();
    uint32_t bits = 0, expectedBits = 0;
    // Compared as bits because == is too weak and too strict here: it takes 0 and -0 for equal,
    // and a NaN for unequal to itself.
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&expectedBits, &expected, sizeof expectedBits);
    EXPECT_EQ(bits, expectedBits) << text.toStdString();

    // The same text once more as a double, whose extra digits show rounding that a float would
    // hide.
    const double real = ProgramNumber::toDouble(text, &ok);
    const double expectedReal = text.toDouble(&expectedOk);
    EXPECT_EQ(ok, expectedOk) << text.toStdString();
    uint64_t realBits = 0, expectedRealBits = 0;
    std::memcpy(&realBits, &real, sizeof realBits);
    std::memcpy(&expectedRealBits, &expectedReal, sizeof expectedRealBits);
    EXPECT_EQ(realBits, expectedRealBits) << text.toStdString();

    const int whole = ProgramNumber::toInt(text, &ok);
    // The second argument of the comparison also sets expectedOk, so ok has to be compared in a
    // statement after this one.
    EXPECT_EQ(whole, text.toInt(&expectedOk, 10)) << text.toStdString();
    EXPECT_EQ(ok, expectedOk) << text.toStdString();
}

class ProgramNumberSpelling : public ::testing::TestWithParam<const char *> {};

TEST_P(ProgramNumberSpelling, ReadsAsQStringDoes)
{
    expectSameAsQString(QString::fromUtf8(GetParam()));
}

// Several spellings sit at a border: 2147483647 is the largest int and 2147483648 one too many,
// fifteen nines stand next to sixteen, and 1e39 is too large for a float but not for a double.
// Others are refused or odd: two points, a comma, a lone minus, blanks around a digit, and digits
// or minus signs from outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    Spellings, ProgramNumberSpelling,
    ::testing::Values("0", "-0", "7", "-12", "120", "0.0375", "99.9877", "-0.5", "00012", "0.000000000000001",
                      "123456789", "-123456789", "1234567890", "2147483647", "2147483648", "-2147483648",
                      "999999999999999", "9999999999999999", "0.1234567890123456", "3.4028235e38", "1e39",
                      "1e-50", "5.", ".5", "-.5", "+5", " 5", "5 ", "1,5", "1.2.3", "-", "", "1e3", "inf",
                      "-nan", "0x10", "\xEF\xBC\x95", "\xD9\xA1", "12a", "\xE2\x88\x92" "5"));

// Many plain spellings, up to and beyond the short way's 15 digits, with
// the point anywhere: none reads differently.
TEST(ProgramNumber, PlainSpellingsReadBitForBit)
{
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(2026);
    for (int n = 0; n < 100000; ++n) {
        // 1 to 17 digits, so some texts are longer than the 15 digits of the short way.
        const int digits = 1 + int(random() % 17);
        QString text;
        if (random() % 2)
            text += QLatin1Char('-');
        // 0 to digits. At either end no point is written, so those texts are whole numbers; three
        // digits with the point at 1 give a text like "4.07". Leading zeros can occur.
        const int point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += QLatin1Char('.');
            text += QLatin1Char(char('0' + random() % 10));
        }
        expectSameAsQString(text);
    }
}

} // namespace

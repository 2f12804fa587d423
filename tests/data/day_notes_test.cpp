// The day note files: the name whatever the date separator, the bytes (GB18030, CR LF after
// every line) and their reading back, an empty note deleting its file, a file that cannot be
// decoded read as far as it goes, and writes that cannot happen leaving the old file as it was.
#include "data/day_notes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/date_text.h"
#include "core/gb18030.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(DayNotes, WrittenWholeReadBackAndDeletedWhenEmptied) {
    TempFolder dir;
    const std::filesystem::path notes = dir / "记事";
    const DateValue day = EncodeDate(2010, 4, 5);
    // The name has "-" even where dates are written with "/".
    SetDateSeparators("/");
    EXPECT_EQ(DayNoteFileName(day), "2010-04-05.t");
    SetDateSeparators("-");

    // The folder comes with the first note.
    ASSERT_TRUE(WriteDayNote(notes, day, "买菜\n  交电费\n"));
    EXPECT_EQ(ReadBytes(notes / "2010-04-05.t"), EncodeGb18030("买菜\r\n  交电费\r\n"));
    const DayNoteRead back = ReadDayNote(notes, day);
    EXPECT_EQ(back.status, DayNoteRead::Status::Ok);
    EXPECT_EQ(back.text, "买菜\n  交电费");

    // Lines end at CR, LF or CR LF in files from elsewhere.
    WriteBytes(notes / "2010-04-06.t", EncodeGb18030("一\r二\n三\r\n"));
    EXPECT_EQ(ReadDayNote(notes, day + 1).text, "一\n二\n三");

    // Blanks and control characters only: no note, no file.
    ASSERT_TRUE(WriteDayNote(notes, day, " \t\r\n  \n"));
    EXPECT_FALSE(std::filesystem::exists(notes / "2010-04-05.t"));
    EXPECT_EQ(ReadDayNote(notes, day).status, DayNoteRead::Status::None);
    EXPECT_TRUE(WriteDayNote(notes, day, ""));  // nothing to delete is no error
    // Nothing is left beside the notes.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(notes))
        files += !entry.is_directory();
    EXPECT_EQ(files, 1);
}

TEST(DayNotes, BadFilesAreReadAsFarAsTheyGoAndFailedWritesChangeNothing) {
    TempFolder dir;
    const std::filesystem::path notes = dir / "记事";
    std::filesystem::create_directories(notes);
    const DateValue day = EncodeDate(2012, 4, 5);

    // A byte that is no GB18030: the rest is shown, and the status says so.
    WriteBytes(notes / "2012-04-05.t", EncodeGb18030("开会") + "\xff" + EncodeGb18030("带本子"));
    const DayNoteRead odd = ReadDayNote(notes, day);
    EXPECT_EQ(odd.status, DayNoteRead::Status::Undecodable);
    EXPECT_NE(odd.text.find("开会"), std::string::npos);
    EXPECT_NE(odd.text.find("带本子"), std::string::npos);

    // A folder or a FIFO in a note's place is not read.
    std::filesystem::create_directories(notes / "2012-04-06.t");
    ASSERT_EQ(::mkfifo((notes / "2012-04-07.t").c_str(), 0600), 0);
    for (const DateValue d : {day + 1, day + 2}) {
        const DayNoteRead r = ReadDayNote(notes, d);
        EXPECT_EQ(r.status, DayNoteRead::Status::Failed);
        EXPECT_NE(r.error.find("2012-04-0"), std::string::npos) << r.error;
    }

    // The temporary file cannot be made: the old note stays whole.
    WriteBytes(notes / "2012-04-08.t", "old");
    std::filesystem::create_directories(TempPathFor(notes / "2012-04-08.t") / "x");
    const FileResult blocked = WriteDayNote(notes, day + 3, "new");
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(blocked.message.empty());
    EXPECT_EQ(ReadBytes(notes / "2012-04-08.t"), "old");

    // The folder cannot be created: a file has its name.
    WriteBytes(dir / "file", "x");
    const FileResult noFolder = WriteDayNote(dir / "file" / "记事", day, "note");
    EXPECT_FALSE(noFolder);
    EXPECT_NE(noFolder.message.find("记事"), std::string::npos) << noFolder.message;
}

}  // namespace
}  // namespace quillet

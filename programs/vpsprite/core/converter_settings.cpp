/*
 * Loads and saves the main dialog's settings as a fixed sequence of records in a CSettingsFile:
 * the folder text, five 4-byte integers, then one state record per option page in array order. The
 * file holds no names, so Load and Save must walk the records in the same order, or a value lands
 * in the wrong field. Load keeps a field's current value when its record is missing and puts in a
 * fallback when the value is out of range.
 */
#include "programs/vpsprite/core/converter_settings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// A 4-byte record inside [low, high], else `fallback`; a missing record keeps `value`.
int ReadRanged(CSettingsFile& file, int value, int low, int high, int fallback) {
  std::int32_t read = 0;
  // ReadInt32Record fails on an empty, missing or wrong-sized record, and after the file was
  // abandoned, so the caller's current value survives.
  if (!file.ReadInt32Record(&read)) return value;
  // Example: a source page of 5 against the range 0..2 gives the fallback 0.
  return read >= low && read <= high ? read : fallback;
}
}  // namespace

void LoadConverterSettings(CSettingsFile& file, ConverterSettings& settings, const OptionStates& pages) {
  // A file that cannot be opened or has a foreign header leaves every field and page as it is.
  if (file.OpenRead() != 0) return;
  const std::vector<std::uint8_t> folder = file.ReadRecordBytes(kMaxFolderRecord);
  // A folder record with a zero byte inside is ignored and keeps the default folder. A record
  // longer than kMaxFolderRecord comes back empty.
  if (!folder.empty() && std::find(folder.begin(), folder.end(), 0) == folder.end())
    settings.outputFolder.assign(folder.begin(), folder.end());
  settings.sourcePage = ReadRanged(file, settings.sourcePage, 0, 2, 0);
  settings.outputType = static_cast<OutputType>(ReadRanged(file, static_cast<int>(settings.outputType), 0, 3, 0));
  // The fallback 2 is kRename, the same as the struct's default.
  settings.policy = static_cast<TargetPolicy>(ReadRanged(file, static_cast<int>(settings.policy), 0, 3, 2));
  // The range is every int32, so any present 4-byte value is taken and only zero versus nonzero
  // matters.
  settings.shutdownWhenDone = ReadRanged(file, settings.shutdownWhenDone, INT32_MIN, INT32_MAX, 0) != 0;
  settings.playWhenDone = ReadRanged(file, settings.playWhenDone, INT32_MIN, INT32_MAX, 1) != 0;
  for (IOptionState* page : pages) {
    const std::vector<std::uint8_t> record = file.ReadRecordBytes(kMaxPageRecord);
    // The record is read even for a null page, so the pages after it stay aligned.
    if (!record.empty() && page) page->SetState(record.data(), static_cast<int>(record.size()));
  }
  file.Close();
}

bool SaveConverterSettings(CSettingsFile& file, const ConverterSettings& settings, const OptionStates& pages) {
  file.OpenWrite();
  // The folder is written with no terminator; the record length carries its size.
  file.WriteRecord(settings.outputFolder.data(), static_cast<std::int32_t>(settings.outputFolder.size()));
  const std::int32_t values[5] = {settings.sourcePage, static_cast<std::int32_t>(settings.outputType),
                                  static_cast<std::int32_t>(settings.policy), settings.shutdownWhenDone ? 1 : 0,
                                  settings.playWhenDone ? 1 : 0};
  for (std::int32_t value : values) file.WriteRecord(&value, 4);
  for (IOptionState* page : pages) {
    // A size query with no buffer. A null page writes an empty record, so the page order on load
    // stays the same.
    const int size = page ? page->GetState(nullptr, 0) : 0;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(size > 0 ? size : 0));
    // The second call must return the same size. Otherwise an empty record is written, which load
    // treats as missing.
    if (size > 0 && page->GetState(record.data(), size) == size)
      file.WriteRecord(record.data(), size);
    else
      file.WriteRecord(nullptr, 0);
  }
  // Close builds the whole file, so its result alone tells whether saving worked.
  return file.Close();
}

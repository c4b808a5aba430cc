/*
 * Writes one fault-campaign result as a tab-separated line into its own file in a folder beside
 * the binaries. Field keeps tabs and line ends out of text fields, and FileNameFor keeps path
 * separators and colons out of the name.
 */
#include "tests/faults/CampaignRow.h"

#include "harness/support/TestFiles.h"

namespace {
// Fields are separated by tabs, rows by line ends: neither may occur inside.
std::string Field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string FileNameFor(std::string name) {
  for (char& c : name) {
    // For example "g/a:b" becomes "g_a_b.row".
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return name + ".row";
}
}  // namespace

std::string CampaignRowFolder() { return BinFolder() + "\\..\\fault-campaign"; }

bool WriteCampaignRow(const CampaignRow& row) {
  // The result of creating the folder is not checked, so a folder that already exists is no error.
  const std::string folder = CampaignRowFolder();
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string line = Field(row.group) + "\t" + Field(row.name) + "\t" + Field(row.outcome) +
                           "\t" + Field(row.invariants) + "\t" + std::to_string(row.timeMs) + "\t" +
                           std::to_string(row.boundMs) + "\t" + (row.held ? "held" : "FAILED") +
                           "\n";
  // The group and name form the file name, so each case has one file of its own.
  return WriteText(folder + "\\" + FileNameFor(row.group + "." + row.name), line);
}

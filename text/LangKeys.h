#pragma once
// Every section and key the program reads from lang.ini, no other, and the
// program's own English text for each, shown where lang.ini lacks the key.
// The sample app/lang.ini holds the same English texts.
namespace lang {

constexpr char kSectionTitle[] = "title";
constexpr char kSectionControl[] = "control";
constexpr char kSectionMessage[] = "message";

// [title]
constexpr char kWindowTitle[] = "100";
// [control]
constexpr char kCancelCaption[] = "1001";
constexpr char kUpdateCaption[] = "1002";
// The system-menu item that opens the folder picker.
constexpr char kChooseFolderItem[] = "1052";
// [message]
constexpr char kDeviceNotReady[] = "1021";
constexpr char kNotUpdateFile[] = "1022";
constexpr char kUnreadableFile[] = "1023";
constexpr char kDeviceAttached[] = "1024";
constexpr char kDeviceNotAttached[] = "1025";
constexpr char kStageData[] = "1026";
constexpr char kStageFirmware[] = "1027";
constexpr char kStagePcm[] = "1028";
constexpr char kImageSent[] = "1030";
constexpr char kLibraryMissing[] = "1031";
constexpr char kStageImage[] = "1033";
constexpr char kUpdateComplete[] = "1034";
constexpr char kNoUpdateFile[] = "1035";
// The three box texts that the original program writes in its code; lang.ini
// may translate them, and their English here is that text exactly.
constexpr char kBoxLibraryUnloaded[] = "1036";
constexpr char kBoxDownloadFailed[] = "1037";
constexpr char kBoxNotOurDevice[] = "1038";
// Asked before a driver installer found only in the current folder is
// started; the installer's full path follows it.
constexpr char kInstallerQuestion[] = "1039";
// Files were there, and every one is marked not to be sent (send flag 0).
constexpr char kNothingMarkedToSend[] = "1040";
// Another copy runs (or something holds its name) and shows no window here.
constexpr char kBoxAlreadyRunning[] = "1041";
// The tally of an unattended bench (/repeat): each is followed by ": " and
// the number of devices.
constexpr char kTallyUpdated[] = "1050";
constexpr char kTallyFailed[] = "1051";
// Stage line: the update folder was chosen, or taken for a copy started in
// its own folder without update files; the folder's path follows on the
// next line, as it does after "1035".
constexpr char kUpdateFolderIs[] = "1053";
// Stage line of a copy started in its own folder without update files when
// no folder was chosen: the update button opens the folder picker.
constexpr char kNoUpdateFolderChosen[] = "1054";
// Stage line in its place when the folder chosen last time is gone; the
// choice is forgotten.
constexpr char kChosenFolderGone[] = "1055";
// The release checked against its checksum list: each box names the file
// (or the list) on the next line.
constexpr char kChecksumNotListed[] = "1060";
constexpr char kChecksumListedAbsent[] = "1061";
constexpr char kChecksumDiffers[] = "1062";
constexpr char kChecksumChanged[] = "1063";
constexpr char kChecksumListUnusable[] = "1064";
constexpr char kChecksumListRequired[] = "1065";
// Asked before an update on battery (Yes/No, No the default); the level and
// the battery saver follow on lines of their own.
constexpr char kBatteryQuestion[] = "1066";
// Followed by " 15 %".
constexpr char kBatteryLevel[] = "1067";
constexpr char kBatterySaver[] = "1068";
// Result line: the answer was No, or /auto without /allow-battery.
constexpr char kBatteryNotStarted[] = "1069";

struct BuiltInText {
  const char* section;
  const char* key;
  const char* english;
};

constexpr BuiltInText kBuiltInTexts[] = {
    {kSectionTitle, kWindowTitle, "Quelvo Device Update"},
    {kSectionControl, kCancelCaption, "&Close"},
    {kSectionControl, kUpdateCaption, "&Update Device"},
    {kSectionControl, kChooseFolderItem, "Choose update folder\xE2\x80\xA6"},
    {kSectionMessage, kDeviceNotReady,
     "The device is not ready. Check the USB cable and try again."},
    {kSectionMessage, kNotUpdateFile, "This file is not an update file for this device."},
    {kSectionMessage, kUnreadableFile, "The update file is too short or cannot be read."},
    {kSectionMessage, kDeviceAttached, "Device attached."},
    {kSectionMessage, kDeviceNotAttached, "Device not attached. Connect it with the USB cable."},
    {kSectionMessage, kStageData, "Sending data (fdata.qvx) ..."},
    {kSectionMessage, kStageFirmware, "Sending firmware (firmware.qv9) ..."},
    {kSectionMessage, kStagePcm, "Sending sound data (KALDER_PCM.qv9) ..."},
    {kSectionMessage, kImageSent, "Image sent."},
    {kSectionMessage, kLibraryMissing, "The device library ZumelUSB.dll could not be loaded."},
    {kSectionMessage, kStageImage, "Sending images (KALDER_IMG.qv9) ..."},
    {kSectionMessage, kUpdateComplete, "Update complete. You can disconnect the device."},
    {kSectionMessage, kNoUpdateFile, "No update file in this folder."},
    {kSectionMessage, kBoxLibraryUnloaded, "ZumelUSB.dll unloaded"},
    {kSectionMessage, kBoxDownloadFailed, "USB Download Fail !!! Try Again !"},
    {kSectionMessage, kBoxNotOurDevice, "This is Not KALDER !"},
    {kSectionMessage, kInstallerQuestion,
     "The driver installer is not beside this program, only in the current folder. Start it?"},
    {kSectionMessage, kNothingMarkedToSend,
     "Nothing to send: every update file here is marked not to be sent."},
    {kSectionMessage, kBoxAlreadyRunning,
     "The update tool is already running, perhaps for another user of this computer. Close it "
     "there and try again."},
    {kSectionMessage, kTallyUpdated, "Updated"},
    {kSectionMessage, kTallyFailed, "Failed"},
    {kSectionMessage, kUpdateFolderIs, "Update files are taken from this folder:"},
    {kSectionMessage, kNoUpdateFolderChosen,
     "No update folder is chosen yet. Press the update button to choose the folder that holds "
     "the update files."},
    {kSectionMessage, kChosenFolderGone,
     "The update folder chosen last time no longer exists. Press the update button to choose "
     "another."},
    {kSectionMessage, kChecksumNotListed,
     "This update file is not in the checksum list, so it cannot be checked. Nothing was sent:"},
    {kSectionMessage, kChecksumListedAbsent,
     "The release is incomplete: the checksum list names this update file, but it is not in the "
     "folder. Nothing was sent:"},
    {kSectionMessage, kChecksumDiffers,
     "This update file does not match the checksum list: it may be damaged, cut short or from "
     "another release. Nothing was sent:"},
    {kSectionMessage, kChecksumChanged,
     "This update file changed after it was checked, so it was not sent:"},
    {kSectionMessage, kChecksumListUnusable,
     "The checksum list cannot be used (a bad line, a name listed twice, too large, or not "
     "text). Nothing was sent:"},
    {kSectionMessage, kChecksumListRequired,
     "A checksum list is required, and there is none. Nothing was sent:"},
    {kSectionMessage, kBatteryQuestion,
     "This PC is running on battery. If it shuts down during the update, the device may be left "
     "unusable. Update anyway? (Connect the power supply first if you can.)"},
    {kSectionMessage, kBatteryLevel, "Battery charge:"},
    {kSectionMessage, kBatterySaver, "Battery saver is on."},
    {kSectionMessage, kBatteryNotStarted, "Update not started: the PC is running on battery."},
};

}  // namespace lang

/*
 * Writes update files into a temporary folder and keeps running totals of the bytes the device
 * will receive for them.
 */
#include "bench/ImageFolder.h"

#include "harness/session/DemoImages.h"
#include "harness/session/UpdateImages.h"
#include "update/UpdateFile.h"
#include "update/UpdateStages.h"

bool ImageFolder::AddImage(int stage, DWORD payloadBytes, unsigned seed) {
  if (!WriteImageFile(m_folder / kUpdateStages[stage].fileName, payloadBytes, seed)) return false;
  Count(payloadBytes);
  return true;
}

bool ImageFolder::AddDemoImages() {
  if (!WriteDemoImages(Path())) return false;
  for (size_t payloadBytes : kDemoPayloadBytes) Count(payloadBytes);
  return true;
}

// Each file costs its start command plus its payload on the wire: a 1000-byte payload adds
// kStartCommandSize + 1000.
void ImageFolder::Count(unsigned long long payloadBytes) {
  m_wireBytes += kStartCommandSize + payloadBytes;
  m_payloadBytes += payloadBytes;
}

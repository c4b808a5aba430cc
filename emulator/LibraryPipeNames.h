#pragma once
// The pipe naming that the device library stand-in needs, built without the
// C++ library: the program loads and frees the stand-in at every probe, and a
// statically linked C++ library leaves some 4 KiB behind at each unload.
#include <windows.h>

#include <cstddef>

#include "emulator/DevicePipeNames.h"

// The device name in force for this process right now: QUELVO_DEVICE, or the
// default when it is unset, empty or longer than `buffer` holds. Read through
// GetEnvironmentVariableA, so that changes made after the C runtime started
// are seen. Returns `buffer` or the default name.
const char* CurrentDeviceNameInto(char* buffer, DWORD size);

// The pipe that open_file serves under `pipeName`; false for unknown names.
bool DevicePipeFromName(const char* pipeName, DevicePipe& pipe);

// The path of `pipe` of the device in force, into a caller's buffer; false
// when it does not fit.
bool CurrentDevicePipePath(DevicePipe pipe, char* path, size_t size);

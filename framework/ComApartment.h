#pragma once
// The calling thread's single-threaded COM apartment, entered for the
// object's life: the window thread needs one for the shell's objects (the
// taskbar button). Left again only if it was entered here.
#include <objbase.h>

class ComApartment {
 public:
  ComApartment() : m_entered(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (m_entered) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool m_entered;
};

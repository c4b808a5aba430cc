#pragma once
// Selects a GDI object into a DC and puts back the object it replaced when it
// goes (or at Restore), so that an object we free is never still selected and
// a DC we give back holds what it held before. Declare it after the owner of
// the object, so that it goes first.
#include <windows.h>

class SelectedObject {
 public:
  SelectedObject() = default;
  SelectedObject(HDC dc, HGDIOBJ object) { Select(dc, object); }
  ~SelectedObject() { Restore(); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

  void Select(HDC dc, HGDIOBJ object) {
    Restore();
    m_dc = dc;
    m_previous = dc && object ? ::SelectObject(dc, object) : nullptr;
  }

  void Restore() {
    if (m_previous) ::SelectObject(m_dc, m_previous);
    m_previous = nullptr;
  }

 private:
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
};

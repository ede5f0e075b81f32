#include "pagekit/WinPrompter_win.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {

// "Description|*.ext" -> "Description\0*.ext\0\0".
std::string FilterList(const std::string& filter) {
  std::string list = filter;
  for (char& c : list)
    if (c == '|') c = '\0';
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

enum class FileDialog { Open, Save };

// The open or save dialog over `filter`, the name box holding `initialName`;
// the path picked. The buffer takes the longest path the dialog may hand back.
std::optional<std::string> PickFile(HWND owner, FileDialog dialog, const std::string& filter,
                                    const std::string& initialName, DWORD flags) {
  std::string list = FilterList(filter);
  std::vector<char> name(32768, '\0');
  lstrcpynA(name.data(), initialName.c_str(), static_cast<int>(name.size()));
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = list.c_str();
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.Flags = flags;
  if (!(dialog == FileDialog::Save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return std::nullopt;
  return std::string(name.data());
}

// The input box: a dialog template built in memory (prompt, edit, OK, Cancel).
class InputDialog {
 public:
  InputDialog(std::string caption, std::string prompt, std::string text)
      : caption_(std::move(caption)), prompt_(std::move(prompt)), text_(std::move(text)) {}

  bool Run(HWND owner) {
    std::vector<WORD> t;
    auto align = [&] {
      if (t.size() % 2) t.push_back(0);
    };
    auto str = [&](const std::string& s) {
      std::wstring w(MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0), L'\0');
      MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
      for (wchar_t c : w) t.push_back(static_cast<WORD>(c));
      if (w.empty()) t.push_back(0);
    };
    auto dword = [&](DWORD d) {
      t.push_back(LOWORD(d));
      t.push_back(HIWORD(d));
    };
    // DLGTEMPLATE
    dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);
    t.push_back(4);  // items
    t.push_back(0);
    t.push_back(0);
    t.push_back(240);
    t.push_back(78);
    t.push_back(0);  // menu
    t.push_back(0);  // class
    str(caption_);
    t.push_back(9);
    str("Segoe UI");
    auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const std::string& text) {
      // DLGITEMTEMPLATE is DWORD aligned.
      while (t.size() % 2) t.push_back(0);
      dword(style | WS_CHILD | WS_VISIBLE);
      dword(0);
      t.push_back(static_cast<WORD>(x));
      t.push_back(static_cast<WORD>(y));
      t.push_back(static_cast<WORD>(cx));
      t.push_back(static_cast<WORD>(cy));
      t.push_back(id);
      t.push_back(0xFFFF);
      t.push_back(cls);
      str(text);
      t.push_back(0);
    };
    align();
    item(SS_LEFT | SS_NOPREFIX, 8, 8, 224, 18, 0xFFFF, 0x0082, prompt_);
    item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 30, 224, 14, 100, 0x0081, "");
    item(BS_DEFPUSHBUTTON | WS_TABSTOP, 128, 54, 50, 16, IDOK, 0x0080, "OK");
    item(BS_PUSHBUTTON | WS_TABSTOP, 182, 54, 50, 16, IDCANCEL, 0x0080, "Cancel");
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner,
                                   &InputDialog::Proc, reinterpret_cast<LPARAM>(this)) == IDOK;
  }
  const std::string& Text() const { return text_; }

 private:
  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded(
        [&]() -> INT_PTR {
          if (message == WM_INITDIALOG) {
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            auto* self = reinterpret_cast<InputDialog*>(lParam);
            SetDlgItemTextA(dialog, 100, self->text_.c_str());
            return TRUE;
          }
          auto* self = reinterpret_cast<InputDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
          if (message == WM_COMMAND && self && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            if (LOWORD(wParam) == IDOK) {
              HWND edit = GetDlgItem(dialog, 100);
              std::string text(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
              GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
              text.resize(text.size() - 1);
              self->text_ = text;
            }
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
          }
          return FALSE;
        },
        INT_PTR{FALSE});
  }

  std::string caption_, prompt_, text_;
};

}  // namespace

PromptAnswer WinPrompter::Message(const std::string& text, const std::string& caption, PromptIcon icon,
                                  PromptButtons buttons) {
  UINT type = buttons == PromptButtons::YesNo ? MB_YESNO : MB_OK;
  switch (icon) {
    case PromptIcon::Information: type |= MB_ICONINFORMATION; break;
    case PromptIcon::Question: type |= MB_ICONQUESTION; break;
    case PromptIcon::Warning: type |= MB_ICONWARNING; break;
    case PromptIcon::Error: type |= MB_ICONERROR; break;
    case PromptIcon::None: break;
  }
  const int answer = MessageBoxA(owner_, text.c_str(), caption.c_str(), type);
  if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
  return answer == IDYES ? PromptAnswer::Yes : PromptAnswer::No;
}

std::optional<std::string> WinPrompter::PickFolder(const std::string& caption) {
  BROWSEINFOA info{};
  info.hwndOwner = owner_;
  info.lpszTitle = caption.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (!list) return std::nullopt;
  char path[MAX_PATH] = {};
  const bool ok = SHGetPathFromIDListA(list, path);
  CoTaskMemFree(list);
  if (!ok) return std::nullopt;
  return std::string(path);
}

std::optional<std::string> WinPrompter::PickSaveFile(const std::string& defaultName, const std::string& filter) {
  return PickFile(owner_, FileDialog::Save, filter, defaultName,
                  OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
}

std::optional<std::string> WinPrompter::PickOpenFile(const std::string& filter) {
  return PickFile(owner_, FileDialog::Open, filter, "", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
}

std::optional<std::string> WinPrompter::InputBox(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial) {
  InputDialog dialog(caption, prompt, initial);
  if (!dialog.Run(owner_)) return std::nullopt;
  return dialog.Text();
}

}  // namespace tw

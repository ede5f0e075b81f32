// The program the signature tests sign (tests/support/make-signed-files):
// small, so that hundreds of copies hash quickly, and harmless when a test
// of a page starts it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }

/* Small Windows programs that prove the test bed works, independently of any control:
 *
 *   probe wave <n>          plays n bytes of 8 kHz mono A-law through the wave mapper and
 *                           waits until the device reports them played. The bytes alternate
 *                           0xAA and 0x2A (+32256 and -32256 once decoded), so the PCM that
 *                           lands in the ALSA file sink is recognisable.
 *   probe com <port> <n>    opens \\.\COM<port> at 9600 8N1, prints "open", reads n bytes
 *                           (5 s at most), prints "read <hex>", writes them back in reverse
 *                           order and prints "wrote".
 *   probe debug <text>      sends the text to the debugger output (OutputDebugStringA).
 *
 * Exit 0 when all went well; a failed step prints "fail <step> <error>" and exits 1. */
#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fail(const char *step, unsigned long code) {
  printf("fail %s %lu\n", step, code);
  fflush(stdout);
  return 1;
}

static int play_wave(long count) {
  if (count <= 0 || count > 10 * 8000) return fail("count", 0);
  WAVEFORMATEX fmt = {0};
  fmt.wFormatTag = WAVE_FORMAT_ALAW;
  fmt.nChannels = 1;
  fmt.nSamplesPerSec = 8000;
  fmt.nAvgBytesPerSec = 8000;
  fmt.nBlockAlign = 1;
  fmt.wBitsPerSample = 8;

  HANDLE done = CreateEventW(NULL, FALSE, FALSE, NULL);
  HWAVEOUT out;
  MMRESULT r = waveOutOpen(&out, WAVE_MAPPER, &fmt, (DWORD_PTR)done, 0, CALLBACK_EVENT);
  if (r != MMSYSERR_NOERROR) return fail("waveOutOpen", r);

  char *data = malloc((size_t)count);
  for (long i = 0; i < count; ++i) data[i] = (i % 2) ? 0x2A : (char)0xAA;
  WAVEHDR hdr = {0};
  hdr.lpData = data;
  hdr.dwBufferLength = (DWORD)count;
  if ((r = waveOutPrepareHeader(out, &hdr, sizeof hdr)) != MMSYSERR_NOERROR)
    return fail("waveOutPrepareHeader", r);
  if ((r = waveOutWrite(out, &hdr, sizeof hdr)) != MMSYSERR_NOERROR)
    return fail("waveOutWrite", r);

  /* The block lasts count/8000 s; allow generously more before giving up. */
  DWORD deadline = GetTickCount() + (DWORD)(count / 8) + 5000;
  while (!(hdr.dwFlags & WHDR_DONE)) {
    DWORD now = GetTickCount();
    if ((LONG)(deadline - now) <= 0) return fail("WHDR_DONE", 0);
    WaitForSingleObject(done, deadline - now);
  }
  waveOutUnprepareHeader(out, &hdr, sizeof hdr);
  if ((r = waveOutClose(out)) != MMSYSERR_NOERROR) return fail("waveOutClose", r);
  free(data);
  CloseHandle(done);
  printf("played %ld\n", count);
  return 0;
}

static int talk_com(int port, long count) {
  if (port < 1 || port > 255 || count <= 0 || count > 4096) return fail("arguments", 0);
  wchar_t name[32];
  swprintf(name, 32, L"\\\\.\\COM%d", port);
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return fail("CreateFile", GetLastError());
  DCB dcb = {0};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(h, &dcb)) return fail("GetCommState", GetLastError());
  dcb.BaudRate = CBR_9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(h, &dcb)) return fail("SetCommState", GetLastError());
  COMMTIMEOUTS t = {0};
  t.ReadTotalTimeoutConstant = 5000;
  if (!SetCommTimeouts(h, &t)) return fail("SetCommTimeouts", GetLastError());
  printf("open\n");
  fflush(stdout);

  unsigned char *buf = malloc((size_t)count);
  DWORD got = 0;
  DWORD deadline = GetTickCount() + 5000;
  while (got < (DWORD)count && (LONG)(deadline - GetTickCount()) > 0) {
    DWORD n = 0;
    if (!ReadFile(h, buf + got, (DWORD)count - got, &n, NULL)) return fail("ReadFile", GetLastError());
    got += n;
  }
  printf("read");
  for (DWORD i = 0; i < got; ++i) printf(" %02X", buf[i]);
  printf("\n");
  fflush(stdout);
  for (DWORD i = 0; i < got / 2; ++i) {
    unsigned char c = buf[i];
    buf[i] = buf[got - 1 - i];
    buf[got - 1 - i] = c;
  }
  DWORD written = 0;
  if (!WriteFile(h, buf, got, &written, NULL) || written != got) return fail("WriteFile", GetLastError());
  printf("wrote\n");
  fflush(stdout);
  free(buf);
  CloseHandle(h);
  return got == (DWORD)count ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "wave") == 0) return play_wave(strtol(argv[2], NULL, 10));
  if (argc == 4 && strcmp(argv[1], "com") == 0)
    return talk_com(atoi(argv[2]), strtol(argv[3], NULL, 10));
  if (argc == 3 && strcmp(argv[1], "debug") == 0) {
    OutputDebugStringA(argv[2]);
    return 0;
  }
  fprintf(stderr, "usage: probe wave <n> | com <port> <n> | debug <text>\n");
  return 2;
}

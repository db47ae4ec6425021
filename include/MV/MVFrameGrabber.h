// Frame grabber: single frames from a video input device through a filter
// graph (device -> sample grabber for 32-bit RGB -> null renderer).
//
// Use: CoInitialize(NULL); grabber.Init(0, true); grabber.SetFlippedImage(true);
// read GetWidth() and GetHeight() (0 x 0 when Init failed); then per frame
// GrabFrame() and GetBuffer(); destroy the grabber before CoUninitialize().
//
// A grab waits at most half a second for its frame, so that a program whose
// device has stopped delivering (unplugged, or a folder whose images are gone)
// still answers its keys and mouse; GrabFrame() then returns false and the
// buffer keeps the last frame. Grabbing again picks the frames up when the
// device delivers again.
//
// Device 0 is the source that MV_VIDEO_SOURCE names when it is set (a camera,
// an image folder or an image file); the Video4Linux2 cameras follow.
#ifndef MV_FRAME_GRABBER_H
#define MV_FRAME_GRABBER_H

#include <MV/com.h>
#include <MV/config.h>

// An owned heap copy of a string, or no text.
class MV_API SmartString {
public:
    SmartString();
    SmartString(const char *s); // NOLINT: converts like a string literal
    SmartString(const SmartString &other);
    ~SmartString();
    SmartString &operator=(const char *s);
    SmartString &operator=(const SmartString &other);
    char *GetBuffer();

protected:
    // Replaces the text by a copy of s (no text for NULL); the copy is made
    // first, so s may point into the old text.
    void SetString(const char *s);

private:
    char *text;
};

// One entry of the device list; an entry owns the entries behind it. Copies
// take their own copy of the rest of the chain.
class MV_API DeviceInfo {
public:
    DeviceInfo();
    ~DeviceInfo();
    DeviceInfo(const DeviceInfo &other);
    DeviceInfo &operator=(const DeviceInfo &other);

    SmartString friendlyName;
    int index; // -1 while the entry is not filled
    DeviceInfo *next;
};

class MV_API MVFrameGrabber {
public:
    MVFrameGrabber();
    virtual ~MVFrameGrabber();
    MVFrameGrabber(const MVFrameGrabber &) = delete;
    MVFrameGrabber &operator=(const MVFrameGrabber &) = delete;

    // Builds and connects the graph for the device, shows its capture settings
    // when asked, and reads the frame size. On a failing step the size stays
    // 0 x 0 and the problem is reported on standard error.
    void Init(int deviceId, bool displayProperties);
    // Binds video input device deviceId (every device counts) to *pFilter.
    void BindFilter(int deviceId, IBaseFilter **pFilter);
    // Fills the list from head with the devices whose name can be read.
    void EnumDevices(DeviceInfo *head);

    // Grabs one frame into the grabber's buffer. True when a new frame came;
    // false when none came within the wait (or Init failed): the buffer, its
    // size and its contents are then unchanged.
    bool GrabFrame();
    // Grabs one frame into a new buffer that the caller frees with delete[];
    // does nothing unless size and buffer are given and *buffer is NULL. When
    // no frame comes within the wait, *size and *buffer are left as they were.
    void GrabFrame(LONG *size, LONG **buffer);
    // Grabs a frame of 3-byte pixels and widens it, in reversed pixel order;
    // when no frame comes within the wait, the buffer is unchanged.
    void Grab32BitFrame();

    int GetWidth();
    int GetHeight();
    LONG *GetBuffer();
    LONG GetBufferSize();
    void SetFlippedImage(bool flag);

protected:
    // Reverses the order of the bufferSize / 4 pixels of pBuffer.
    void FlipImage(LONG *pBuffer);

private:
    void ReportError(const char *text);

    ComPtr<IGraphBuilder> graph;
    ComPtr<IBaseFilter> captureFilter;
    ComPtr<IMediaControl> mediaControl;
    ComPtr<IBaseFilter> grabberFilter;
    ComPtr<ISampleGrabber> sampleGrabber;
    ComPtr<IPin> grabberInputPin;
    ComPtr<IPin> grabberOutputPin;
    ComPtr<IPin> captureOutputPin;
    ComPtr<IMediaEvent> mediaEvent;
    ComPtr<IBaseFilter> nullRenderer;
    ComPtr<IPin> nullRendererInputPin;
    bool flippedImage;
    LONG bufferSize;
    LONG *buffer;
    bool initialized;
    int width;
    int height;
};

#endif

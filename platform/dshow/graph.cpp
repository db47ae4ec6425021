// The filter graph: filters joined by pins, run and stopped together; waiting
// for completion drives the source filters, as there are no streaming threads.
#include <algorithm>
#include <chrono>

#include "filter.h"

namespace mvdshow {

// Keeps the filters of one graph, links their pins and runs them on the caller's thread. Run
// starts the filters and re-arms them; WaitForCompletion then alternates between asking the
// filters whether one has completed and letting the connected sources produce. AddFilter sets a
// filter's graph pointer, which Connect and RemoveFilter check, so a filter belongs to one graph
// at a time. Waiting needs a successful Run with no Stop since.
class Graph : public IGraphBuilder, public IMediaControl, public IMediaEvent {
public:
    virtual ~Graph()
    {
        Stop();
        // All pins are unlinked before the first Release, which may destroy a filter that others
        // still have as peer. Unlinking each pin's own side is enough, as Connect joins only pins
        // within this graph.
        for (Filter *f : filters_) {
            for (auto &p : f->pins()) p->Unlink();
            f->graph = nullptr;
        }
        for (Filter *f : filters_) f->Release();
    }

    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        // The three bases each bring an IUnknown; COM identity needs one fixed pointer, so the
        // IGraphBuilder one is used.
        if (iid == IID_IUnknown || iid == IID_IGraphBuilder) {
            *object = static_cast<IGraphBuilder *>(this);
        } else if (iid == IID_IMediaControl) {
            *object = static_cast<IMediaControl *>(this);
        } else if (iid == IID_IMediaEvent) {
            *object = static_cast<IMediaEvent *>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.Up(); }
    ULONG Release() override
    {
        const ULONG n = refs_.Down();
        if (n == 0) delete this;
        return n;
    }

    HRESULT AddFilter(IBaseFilter *filter, LPCWSTR name) override
    {
        Filter *f = dynamic_cast<Filter *>(filter);
        if (!f) return E_POINTER;
        if (f->graph) return E_INVALIDARG;
        f->graph = this;
        f->name = name ? name : L"";
        f->AddRef();
        filters_.push_back(f);
        return S_OK;
    }

    HRESULT RemoveFilter(IBaseFilter *filter) override
    {
        Filter *f = dynamic_cast<Filter *>(filter);
        if (!f || f->graph != this) return VFW_E_NOT_IN_GRAPH;
        for (auto &p : f->pins()) {
            if (p->peer()) p->peer()->Unlink();
            p->Unlink();
        }
        f->graph = nullptr;
        // The find cannot miss: graph equals this only while f is listed.
        filters_.erase(std::find(filters_.begin(), filters_.end(), f));
        f->Release();
        return S_OK;
    }

    HRESULT Connect(IPin *out_pin, IPin *in_pin) override
    {
        Pin *out = dynamic_cast<Pin *>(out_pin);
        Pin *in = dynamic_cast<Pin *>(in_pin);
        if (!out || !in) return E_POINTER;
        if (out->owner()->graph != this || in->owner()->graph != this) return VFW_E_NOT_IN_GRAPH;
        if (out->dir() != PINDIR_OUTPUT || in->dir() != PINDIR_INPUT) return E_INVALIDARG;
        if (out->peer() || in->peer()) return VFW_E_ALREADY_CONNECTED;
        // The order of the offers decides, as the first accepted type is used. A grabber's output
        // offers nothing until its input is linked, so connect a chain from the source onwards.
        for (const MediaType &t : out->Offers()) {
            if (in->Accepts(t)) {
                out->Link(in, t);
                in->Link(out, t);
                return S_OK;
            }
        }
        return VFW_E_NO_ACCEPTABLE_TYPES;
    }

    HRESULT Run() override
    {
        if (!running_) {
            for (Filter *f : filters_) {
                if (FAILED(f->OnRun())) {
                    // This also reaches filters whose OnRun failed or was not called yet; OnStop
                    // has to cope with that.
                    for (Filter *g : filters_) g->OnStop();
                    return E_FAIL;
                }
            }
            running_ = true;
        }
        // Done even when already running, so a second Run lets a one-shot grabber take another
        // sample without restarting the sources.
        for (Filter *f : filters_) f->Rearm();
        return S_OK;
    }

    HRESULT Stop() override
    {
        for (Filter *f : filters_) f->OnStop();
        running_ = false;
        return S_OK;
    }

    HRESULT WaitForCompletion(LONG timeout_ms, LONG *event_code) override
    {
        if (!event_code) return E_POINTER;
        *event_code = 0;
        if (!running_) return VFW_E_WRONG_STATE;
        if (std::none_of(filters_.begin(), filters_.end(), FeedsStream))
            return E_ABORT; // nothing would ever complete
        using Clock = std::chrono::steady_clock;
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
        for (;;) {
            // Checked before the deadline, so a sample that arrived in the last pass counts even
            // if time has run out since.
            for (Filter *f : filters_) {
                if (f->Completed()) {
                    *event_code = EC_COMPLETE;
                    return S_OK;
                }
            }
            int left = -1;
            if (timeout_ms >= 0) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                // The cast truncates towards zero: with timeout 0, a few microseconds past the
                // deadline give 0, not -1, so the sources still get one try without waiting.
                if (ms < 0) return E_ABORT;
                left = static_cast<int>(ms);
            }
            for (Filter *f : filters_) {
                if (!FeedsStream(f)) continue;
                const HRESULT hr = f->Produce(left);
                if (hr == E_ABORT) return E_ABORT;
                if (FAILED(hr)) {
                    *event_code = EC_ERRORABORT;
                    return E_FAIL;
                }
            }
        }
    }

private:
    std::vector<Filter *> filters_; // each holds a reference
    bool running_ = false;
    RefCount refs_;

    // A source filter with a connected output pin.
    static bool FeedsStream(Filter *f)
    {
        if (!f->IsSource()) return false;
        for (auto &p : f->pins()) {
            if (p->dir() == PINDIR_OUTPUT && p->peer()) return true;
        }
        return false;
    }
};

HRESULT CreateFilterGraph(REFIID iid, void **object)
{
    // The count starts at 1, the query makes it 2 and Answer's Release leaves 1; for an unknown
    // iid it drops from 1 to 0 and the graph is deleted.
    Graph *g = new Graph;
    return Answer(static_cast<IGraphBuilder *>(g), iid, object);
}

} // namespace mvdshow

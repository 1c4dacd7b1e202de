/*
 * Wraps basic_structures::FileFetcher as an image source and forwards calls to it. The wrapped
 * fetcher has its own error listener and colour channel setting, so the two objects have to be
 * kept in step: a relay passes errors on to the adapter's current listener, and the colour setting
 * is copied across before an image is set or fetched.
 */
#include "grellow/FileFetcher.h"

#include "falvex/FileFetcher.h"
#include "ostrune/ImageSourceErrorListener.h"

namespace veltrosan {
namespace utility {

using basic_structures::CImageData;
using basic_structures::CPDFReadingParameter;

// Passes the wrapped fetcher's errors to whatever listener this adapter has
// at that moment.
class CFileFetcher::ListenerRelay : public basic_structures::CImageSourceErrorListener {
public:
    // Keeps a plain reference, so the relay must not outlive its owner.
    explicit ListenerRelay(const CFileFetcher& owner) : m_owner(owner) {}
    void OnErrorReceived(int errorCode, const char* errorMessage) override
    {
        if (CImageSourceErrorListener* listener = m_owner.GetErrorListener())
            listener->OnErrorReceived(errorCode, errorMessage);
    }

private:
    const CFileFetcher& m_owner;
};

CFileFetcher::CFileFetcher(const CPDFReadingParameter& parameter)
    : m_relay(new ListenerRelay(*this)), m_fetcher(new basic_structures::FileFetcher(parameter))
{
    m_fetcher->SetErrorListener(m_relay.get());
}

// Defined here because deleting m_relay needs the full ListenerRelay type.
CFileFetcher::~CFileFetcher() = default;

int CFileFetcher::SetFile(const char* path)
{
    return m_fetcher->SetFile(path);
}

int CFileFetcher::SetFile(const unsigned char* bytes, int length)
{
    return m_fetcher->SetFile(bytes, length, true);
}

int CFileFetcher::SetFile(const CImageData* image)
{
    m_fetcher->SetColourChannelUsageType(GetColourChannelUsageType());
    return m_fetcher->SetFile(image, true);
}

int CFileFetcher::SetPDFReadingParameter(const CPDFReadingParameter& parameter)
{
    return m_fetcher->SetPDFReadingParameter(parameter);
}

int CFileFetcher::SetPages(const int* pages, int count)
{
    return m_fetcher->SetPages(pages, count);
}

bool CFileFetcher::HasNextImageToFetch() const
{
    return m_fetcher->HasNextImageToFetch();
}

CImageData* CFileFetcher::GetImage()
{
    // Copied at each call, as the setting may have changed on the adapter since the last one.
    m_fetcher->SetColourChannelUsageType(GetColourChannelUsageType());
    return m_fetcher->GetImage();
}

}  // namespace utility
}  // namespace veltrosan

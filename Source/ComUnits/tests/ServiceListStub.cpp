// A stand-in deliverable for the service-id test: exports GetServiceList
// like a plug-in does.

extern "C" __attribute__((visibility("default"))) const char *const *GetServiceList()
{
    static const char *const list[] = {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", nullptr};
    return list;
}

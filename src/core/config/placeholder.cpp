// Keeps the library non-empty until its first sources land.
namespace brantel::detail { int placeholder = 0; }

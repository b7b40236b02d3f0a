#pragma once

#include "terrain/ElevationSource.h"
#include "terrain/TileCatalogue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morrowen {

// The process's one terrain store. Every terrain source (CGTOPO30, and through it CTerrain
// and the map) is a view on it, whatever thread it runs on:
//
//   TerrainView view = TerrainStore::Process().Refresh(directory); // once per run
//   CTerrain profile(tx, rx, k, f, txMast, rxMast, view);           // no file system work
//   CGTOPO30 heights(view);
//
// Refresh looks at the folder: which tiles of the catalogue are present as regular files,
// and whether the files of the tiles it already holds are still the same (device, inode,
// size, modification and change times). A new or changed tile has its header read and
// checked once and its elevation file opened; the tiles that are the same are kept with
// the samples already read. The view that Refresh returns serves that set of tiles for as
// long as it lives, unchanged by later refreshes: a run sees one consistent set of tiles.
//
// Samples are read with pread in blocks of TileBlock::Bytes into one cache shared by every
// view, bounded by a number of bytes (least recently used blocks go first). Elevation files
// are never mapped into memory, so a file that shrinks while it is read cannot kill the
// process: bytes past its end read as missing (a sample of 0, as a short file gives).
//
// A file written less than two seconds before a refresh is not trusted to be the same
// whatever its times say (file times are coarse on many file systems): each refresh loads
// it again until it has been left alone for two seconds.
// The header values of one tile as its file gives them (the last of a key that appears
// more than once); a key the file leaves out is empty.
struct TileHeader {
    std::optional<int> rows;     // NROWS
    std::optional<int> cols;     // NCOLS
    std::optional<int> rowBytes; // TOTALROWBYTES
    std::optional<int> noData;   // NODATA
    std::optional<double> ulx;   // ULXMAP
    std::optional<double> uly;   // ULYMAP
    std::optional<double> xdim;  // XDIM
    std::optional<double> ydim;  // YDIM
};

// One block of an elevation file as it was read: block k holds the file's bytes from
// k x Bytes on. Where the file ended (or could not be read) validBytes is short of Bytes.
struct TileBlock {
    static constexpr int Shift = 14;
    static constexpr std::int64_t Bytes = std::int64_t{1} << Shift; // 16 KiB
    int validBytes = 0;
    unsigned char bytes[Bytes];
};

// What a refresh saw of a file: a file with the same stamp is taken to be unchanged.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
    std::int64_t ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

// One tile as a refresh found it: its header read once, its elevation file open.
// Immutable; shared by every view of the refreshes that found it unchanged.
class LoadedTile {
public:
    LoadedTile(const LoadedTile&) = delete;
    LoadedTile& operator=(const LoadedTile&) = delete;
    ~LoadedTile();

    // A number of this load, never used again in the process (the cache's key).
    std::uint64_t Id() const { return id; }
    const TileHeader& Header() const { return header; }
    // Set when the header holds a bad number: a source that has to read this tile throws it.
    const std::optional<TileHeaderError>& HeaderError() const { return headerError; }
    // Size of the elevation file in bytes when it was opened; samples beyond it are 0.
    std::int64_t DemBytes() const { return demBytes; }
    // Block index (0 .. DemBytes() / TileBlock::Bytes) of the elevation file, from the cache
    // or read now. A block that cannot be read (or obtained) comes back with no valid bytes.
    std::shared_ptr<const TileBlock> Block(std::int64_t index) const;

private:
    friend class TerrainStore;
    LoadedTile() = default;

    std::uint64_t id = 0;
    int demFile = -1;
    std::int64_t demBytes = 0;
    TileHeader header;
    std::optional<TileHeaderError> headerError;
    // What the refresh that loaded the tile saw, and when it looked.
    FileStamp headerStamp;
    FileStamp demStamp;
    std::int64_t loadedSec = 0, loadedNsec = 0;
};

// What a refresh found at the folder.
//   Listed      the folder was read (it may hold no tile at all)
//   Missing     there is nothing at that path
//   Unreadable  the path is not a folder, or the folder cannot be listed or searched
enum class FolderState { Listed, Missing, Unreadable };

struct FolderTiles;

// The tiles of one folder (or of several, tile by tile) as one refresh found them, and the
// user's elevation models asked before them, if any. Cheap to copy; every copy serves the same
// heights, from any thread.
class TerrainView {
public:
    // No folder: no tiles, state Missing.
    TerrainView();

    const std::string& Directory() const;
    FolderState State() const;
    // One sentence for a folder that is Missing or Unreadable, naming it, for instance
    // "the terrain directory 'tiles' cannot be read: Permission denied"; empty when Listed.
    const std::string& Problem() const;
    // True when both files of catalogue entry t are present, regular and readable.
    bool IsAvailable(int t) const;
    int AvailableCount() const;
    // The loaded tile of catalogue entry t; nullptr when it is not available.
    const LoadedTile* Tile(int t) const;
    // The folders of the refresh, in search order (the first is Directory()).
    const std::vector<std::string>& Directories() const;
    // The folder whose files serve catalogue entry t; empty when it is not available.
    const std::string& TileDirectory(int t) const;

    // The same tiles with source asked first at every point (nullptr: none). The heights of
    // source are the user's: where it has data it serves, wherever tiles lie.
    TerrainView WithElevation(std::shared_ptr<const ElevationSource> source) const;
    // The user's elevation models of this view; nullptr when there are none.
    const ElevationSource* Elevation() const { return elevation.get(); }

private:
    friend class TerrainStore;
    explicit TerrainView(std::shared_ptr<const FolderTiles> tiles);
    std::shared_ptr<const FolderTiles> tiles;
    std::shared_ptr<const ElevationSource> elevation;
};

class TerrainStore {
public:
    static constexpr std::size_t DefaultCacheBytes = std::size_t{64} << 20;

    // The store of the process (made on first use, never destroyed).
    static TerrainStore& Process();

    // Looks at directory's tiles now (see above) and returns a view on them. Never throws
    // for a missing or unreadable folder: the view's State and Problem say what was found.
    TerrainView Refresh(const std::string& directory);
    // Several folders, tile by tile: each catalogue tile is served by the first folder that
    // holds it (each folder refreshed as above). The view's Directory(), State() and Problem()
    // are those of the first folder; a folder later in the list that is missing or cannot be
    // read gives no tiles and is not said. No folders: as Refresh of a missing one.
    TerrainView Refresh(const std::vector<std::string>& directories);

    // Bound of the block cache in bytes (0: nothing is kept once its views are done).
    void SetCacheLimit(std::size_t bytes);
    struct CacheStats {
        std::size_t bytes = 0;   // held by the cache now
        std::size_t blocks = 0;  //
        std::uint64_t reads = 0; // blocks read from files since the process started
    };
    CacheStats Cache() const;

    TerrainStore(const TerrainStore&) = delete;
    TerrainStore& operator=(const TerrainStore&) = delete;

private:
    TerrainStore();
    ~TerrainStore();
    // Opens and checks both files of catalogue entry t; nullptr when the tile cannot serve.
    static std::shared_ptr<const LoadedTile> Load(const std::string& directory, int t,
                                                  std::int64_t nowSec, std::int64_t nowNsec);
    struct State;
    std::unique_ptr<State> state;
};

} // namespace morrowen

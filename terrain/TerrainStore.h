#pragma once

#include "terrain/ElevationSource.h"
#include "terrain/TileCatalogue.h"

#include <array>
#include <atomic>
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
// Samples are read with pread in blocks of TileBlock::Bytes. Each loaded tile has a table of
// its blocks, one slot a block, made when the refresh loads it: a block once read is
// published in its slot and from then on reached by any thread with one atomic load, no lock,
// no reference count and no allocation; it lives as long as the tile. The blocks of every
// tile together are bounded by a number of bytes: once the bound is reached, a block not yet
// held is read into the asking source's own buffer instead. Elevation files are never mapped
// into memory, so a file that shrinks while it is read cannot kill the process; and every
// block read is checked against the file as the refresh opened it (its size and modification
// time, after the read): a file changed under a run, a tile rewritten in place as a
// copy does, throws TileChangedError rather than give heights of neither version. Samples
// beyond the end of a file that was short from the start read as 0.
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
// k x Bytes on. Where the file ended validBytes is short of Bytes.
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
    // Block index (0 .. DemBytes() / TileBlock::Bytes) of the elevation file as held by the
    // tile, read and published now if it is not held yet; nullptr when the store's bound on
    // held blocks is reached (read it with ReadBlock then). An index outside the file gives
    // a block with no valid bytes. Throws TileChangedError when the file changed since the
    // refresh opened it, or cannot be read. Any thread; lock-free once the block is held.
    const TileBlock* Block(std::int64_t index) const;
    // Reads block index into `into` (the caller's buffer), checked as Block checks it.
    void ReadBlock(std::int64_t index, TileBlock& into) const;
    // The elevation file's path, as the refresh opened it.
    const std::string& DemPath() const { return demPath; }

private:
    friend class TerrainStore;
    LoadedTile() = default;

    std::uint64_t id = 0;
    int demFile = -1;
    std::int64_t demBytes = 0;
    std::string demPath;
    // One slot a block of the file (at most MaxTableBlocks; blocks past them are never held).
    std::unique_ptr<std::atomic<const TileBlock*>[]> table;
    std::int64_t tableBlocks = 0;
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
    // Directory() as an absolute path (AbsolutePath, DataFolders.h), taken once by the
    // refresh: rows of a run ask for it without a look at the working directory each.
    const std::string& AbsoluteDirectory() const;
    // Of several folders: a sentence when the first could not be read and was passed over
    // because later folders (the data folders) serve tiles, e.g. "the terrain directory '.'
    // cannot be read: Permission denied; the data folders serve the tiles"; empty otherwise.
    const std::string& Warning() const;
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
    const std::shared_ptr<const ElevationSource>& ElevationShared() const { return elevation; }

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

    // Bound of the blocks held by all tiles together, in bytes (0: none is held; blocks held
    // already stay with their tiles). Every block read past the bound goes to the reader's
    // own buffer.
    void SetCacheLimit(std::size_t bytes);
    struct CacheStats {
        std::size_t bytes = 0;   // held by the tiles now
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

#ifndef ZARVIX_PLACEMENTFINDER_H
#define ZARVIX_PLACEMENTFINDER_H

#include <cstdint>
#include <vector>

class problem_c;
class voxel_c;

/* Lists every translation at which one turned piece fits into the result
 * shape of a problem, honouring the problem's colour rules.
 */
class placementFinder_c {
public:
  placementFinder_c(const problem_c& problem, const voxel_c* result);

  /* positions: x, y, z per fitting translation, sorted ascending;
   * offsets: per filled piece cell its result index at translation 0.
   */
  void find(const voxel_c* piece, std::vector<long>& offsets, std::vector<int>& positions) const;

private:
  struct ResultCell {
    int32_t x, y, z;
    uint64_t index;
    uint8_t colour;
  };

  /* The cells of the piece that the test looks at. */
  struct PieceCells {
    std::vector<uint8_t> filledColours;
    std::vector<long> colouredOffsets;
    std::vector<uint8_t> colouredColours;
    int fx = 0, fy = 0, fz = 0;
  };

  struct Range {
    int lo[3], hi[3];
  };

  bool pairAllowed(uint8_t pieceColour, uint8_t resultColour) const {
    return allowed[pieceColour * colourCount + resultColour] != 0;
  }
  uint8_t resultColour(long index) const;
  bool translationFits(const PieceCells& cells, const std::vector<long>& offsets, long shift) const;
  void scanResultCells(const voxel_c* piece, const PieceCells& cells, const Range& range,
                       const std::vector<long>& offsets, std::vector<int>& positions) const;
  void scanTranslations(const voxel_c* piece, const PieceCells& cells, const Range& range,
                        const std::vector<long>& offsets, std::vector<int>& positions) const;

  const voxel_c* result;
  std::vector<ResultCell> resultCells;
  uint32_t colourCount;
  std::vector<uint8_t> allowed;
};

#endif

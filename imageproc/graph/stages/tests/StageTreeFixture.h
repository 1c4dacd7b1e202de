/*
 * Builds one section's parameter tree as a single line of nodes, each taking the node before it as
 * its parent, and sets up the region, section graph and cache through which those nodes work on a
 * picture. A test makes a StageTree, passes its tree to a RegionWithSectionCache, and then calls
 * GetData on a node with that region. Both objects hold the tree by reference, and the cache
 * registration lasts as long as the region object. DrawnLines supplies a simple page with strokes.
 */
#pragma once

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/PN_LineSegments.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "ostrune/VTDataManagerPool.h"

namespace veltrosan {

// One section's chain from the colour image down to the line segments, as a
// product hangs its contour and line stages below the common part-2 chain.
struct StageTree {
    StageTree(ContourExtractModeStruct contourMode, LineExtractionMode lineMode, int maxThreads = 1,
              unsigned long long formatMask = 0,
              VTLX_TextDetectionModeStruct textMode = VTLX_TextDetectionModeStruct(TTDM_WORD))
        : tree(new VTParameterTree("roi", "task", ST_BARCODE_LOCALIZATION))
    {
        // Hands the node to the tree through a VTRef and returns the same pointer with its
        // concrete type, so the next constructor can take it as parent. The check is an EXPECT
        // because an ASSERT returns from the function, which neither this lambda nor a constructor
        // allows.
        auto add = [this](auto* node) {
            EXPECT_TRUE(tree->PushBackNode(VTRef<ParameterNodeBase>(node)));
            return node;
        };
        colour = add(new PN_ColourImage(tree.get()));
        tree->SetRootNode(colour);
        auto* scaled = add(new PN_ColourImageAfterScalingDown(tree.get(), colour, 0));
        auto* gray = add(new PN_GrayscaleImage(tree.get(), scaled, VTLX_ColourConversionModeStruct()));
        transformed = add(new PN_TransformedGrayscaleImage(tree.get(), gray,
                                                           VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL)));
        enhanced =
            add(new PN_EnhancedGrayscaleImage(tree.get(), transformed, VTLX_GrayscaleEnhancementModeStruct()));
        // maxThreads reaches the two binarisations, the text zones and the line segments; the
        // other nodes are built without it.
        binary = add(new PN_BinaryImage(tree.get(), enhanced, VTLX_BinarizationModeStruct(), maxThreads));
        auto* texture = add(new PN_TextureDetectionResult(tree.get(), binary, {VTLX_TextureDetectionModeStruct()}));
        auto* textureGray =
            add(new PN_TextureRemovedGrayscaleImage(tree.get(), texture, VTLX_GrayscaleEnhancementModeStruct()));
        textureBinary =
            add(new PN_TextureRemovedBinaryImage(tree.get(), textureGray, VTLX_BinarizationModeStruct(), maxThreads));
        zones = add(new PN_TextZone(tree.get(), textureBinary, textMode, formatMask, maxThreads));
        textRemoved = add(new PN_TextRemovedBinaryImage(tree.get(), zones, true, nullptr));
        contours = add(new PN_Contours(tree.get(), textRemoved, contourMode));
        lines = add(new PN_LineSegments(tree.get(), contours, VTLX_LineExtractionModeStruct(lineMode), maxThreads));
    }

    // Keeps the nodes alive. The raw pointers below own nothing and must not be used once the tree
    // is released.
    VTRef<VTParameterTree> tree;
    PN_ColourImage* colour;
    PN_TransformedGrayscaleImage* transformed;
    PN_EnhancedGrayscaleImage* enhanced;
    PN_BinaryImage* binary;
    PN_TextureRemovedBinaryImage* textureBinary;
    PN_TextZone* zones;
    PN_TextRemovedBinaryImage* textRemoved;
    PN_Contours* contours;
    PN_LineSegments* lines;
};

// A whole-image region of picture whose source image has its section graph
// and cache registered, so the stage nodes can obtain units for it.
class RegionWithSectionCache {
public:
    // The tree arrives as a raw pointer that the caller's VTRef already holds, and is wrapped in a
    // second VTRef here.
    RegionWithSectionCache(const cv::Mat& picture, VTParameterTree* tree, int timeoutTicks = 100000)
    {
        VTRef<VTMatrix> image(new VTMatrix(picture));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, timeoutTicks));
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        VTRef<SectionNode> section(new SectionNode(tree->GetTreeName(), VTRef<VTParameterTree>(tree)));
        graph = VTRef<SectionDependencyGraph>(new SectionDependencyGraph());
        // The section goes in before the shared data nodes are finished, and the cache gets the
        // graph only after that.
        graph->addVertex(section);
        graph->FinishSharedDataNodes();
        cache = VTRef<SourceImagePhaseCache>(new SourceImagePhaseCache(source));
        cache->SetSectionGraph(graph);
        // The object's own address is the key of the cache entry, which is why copying is deleted:
        // a copy would have another address, under which nothing is registered.
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 1, cache.get());
    }
    // Runs before the members are destroyed, so the manager drops its entry while cache still
    // holds the object.
    ~RegionWithSectionCache() { VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this); }
    RegionWithSectionCache(const RegionWithSectionCache&) = delete;
    RegionWithSectionCache& operator=(const RegionWithSectionCache&) = delete;

    VTRegionObject* get() const { return region.get(); }

    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    VTRef<SectionDependencyGraph> graph;
    VTRef<SourceImagePhaseCache> cache;
};

// Dark strokes on a light page: a long horizontal and a long vertical bar
// and a rectangle outline, each several pixels thick.
inline cv::Mat DrawnLines(int width, int height)
{
    cv::Mat page(height, width, CV_8UC3, cv::Scalar(235, 235, 235));
    const cv::Scalar ink(20, 20, 20);
    // For a page of 600 x 400 this bar runs from x = 60 to 540 at y = 80, the next from y = 133 to
    // 360 at x = 85, and the outline starts at (200, 133) and is 300 x 200. The three strokes do
    // not touch.
    cv::line(page, cv::Point(width / 10, height / 5), cv::Point(width * 9 / 10, height / 5), ink, 5);
    cv::line(page, cv::Point(width / 7, height / 3), cv::Point(width / 7, height * 9 / 10), ink, 5);
    cv::rectangle(page, cv::Rect(width / 3, height / 3, width / 2, height / 2), ink, 4);
    return page;
}

}  // namespace veltrosan

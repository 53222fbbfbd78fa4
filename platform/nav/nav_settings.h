// How the navigation mesh is built and how the crowd on it is run.
#pragma once

namespace kw {

struct NavSettings {
    // Voxels a quarter unit wide, half the smallest unit radius: the mesh shrinks by whole
    // cells and gaps between standing units stay open, and a 60 × 500 lane still builds in
    // about a tenth of a second (bench/nav).
    float cellSize = 0.25f;
    // A power of two, so that heights on whole cells are exact.
    float cellHeight = 0.125f;
    // The mesh is shrunk by this radius from walls and edges, and obstacles are widened by it.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float maxSlopeDegrees = 45.0f;
    // Cells per tile side (8 units at the default cell size). An obstacle switched on or off
    // rebuilds the tiles it touches, so small tiles keep fights cheap; long paths over many
    // tiles stay cheap to follow because the crowd gets them piecewise. Tile plus twice the
    // border (agent radius in cells + 3) must stay under 256.
    int tileSize = 32;
    int maxObstacles = 2048;
    int maxAgents = 2048;  // crowd places, shared by agents and non-carving obstacles
    // Largest agent radius the crowd accepts; also the size of the crowd's neighbour grid.
    float maxAgentRadius = 2.0f;
    // How far from the point asked for a destination may be looked up on the mesh.
    float searchRadius = 4.0f;
    // Neighbours and walls closer than radius × this steer the agent (the crowd considers at
    // most six neighbours in any case).
    float collisionRangeScale = 6.0f;
    // The crowd steps every this many frames with their summed time; in between, walking
    // agents move on along their last velocity. Steering at 30 steps a second looks the same
    // on a lane and costs about half of stepping every frame (see bench/nav).
    int crowdStepFrames = 2;
};

}  // namespace kw

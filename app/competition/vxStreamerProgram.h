#pragma once

class zarnObject;
struct vxStreamerAttachment;

// The streamers in the running program: the manager among the in-flight systems, the models'
// streamers made and removed through the model host, the physics and drawing hooks, and the
// cut handler that scores for the cutting pilot.
namespace vxStreamerProgram {

void create();
void destroy();
void install();
// What a model's geometry gives its streamers: the attachment heights from the node
// "__helper_canopy" (else the top of the box) and the middle of the box, and the cut radius,
// half the larger of the box's width and length.
vxStreamerAttachment attachmentOf(const zarnObject& model);
float cutRadiusOf(const zarnObject& model);

}  // namespace vxStreamerProgram

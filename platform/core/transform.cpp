// Transform hierarchy and cached world matrices.
#include "platform/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/game_object.h"

namespace kw {

// The counter moves before the early return, so a change to a node that is already dirty still
// shows in changeCount(). Stopping at a dirty node is sound because localToWorld() cleans the
// parents before the node itself, so a clean node never sits under a dirty one.
void Transform::markDirty() {
    ++changeCount_;
    if (dirty_)
        return;  // a dirty node's subtree is dirty already
    dirty_ = true;
    for (Transform* c : children_)
        c->markDirty();
}

void Transform::setLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    // Clearing the flag first gets markDirty() past its early return, so the children are visited
    // even if this node was already dirty.
    dirty_ = false;
    markDirty();
}

void Transform::setLocalRotation(glm::quat r) {
    // Normalizing keeps rounding errors from building up when rotate() repeatedly multiplies onto
    // the stored value.
    localRotation_ = glm::normalize(r);
    dirty_ = false;
    markDirty();
}

void Transform::setLocalScale(glm::vec3 s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}

void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    setLocalRotation(glm::quat(glm::radians(degrees)));
}

const glm::mat4& Transform::localToWorld() const {
    if (dirty_) {
        // Scale applies first, then rotation, then translation: with scale 2, no rotation and
        // position (5,0,0), the local point (1,0,0) lands at (7,0,0) in the parent's space.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                          glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
        // The recursion refreshes dirty ancestors first and stops at the first clean one, whose
        // cached matrix is used as it is.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

glm::vec3 Transform::position() const {
    if (!parent_)
        return localPosition_;
    return glm::vec3(localToWorld()[3]);
}

// Multiplies the local rotations up the chain instead of reading the matrix, whose axes also carry
// scale.
glm::quat Transform::rotation() const {
    glm::quat r = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_)
        r = p->localRotation_ * r;
    return r;
}

// Different angle triples can describe one rotation, so the result may differ from the angles
// given to setLocalEulerAngles().
glm::vec3 Transform::eulerAngles() const {
    return glm::degrees(glm::eulerAngles(rotation()));
}

// A per-axis product that ignores rotations between the levels, so it is exact only while the
// scaled axes stay aligned.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_)
        s *= p->localScale_;
    return s;
}

void Transform::setPosition(glm::vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    setLocalPosition(parent_->inverseTransformPoint(p));
}

void Transform::setRotation(glm::quat r) {
    if (!parent_) {
        setLocalRotation(r);
        return;
    }
    // World rotation is parent * local, so the parent's part is removed from the left: under a
    // parent turned 30 degrees about y, a world turn of 90 leaves a local 60.
    setLocalRotation(glm::inverse(parent_->rotation()) * r);
}

void Transform::setPositionAndRotation(glm::vec3 p, glm::quat r) {
    setRotation(r);
    setPosition(p);
}

glm::vec3 Transform::transformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

// Multiplying on the left turns about a world axis, on the right about the object's own. The axis
// may have any length except zero.
void Transform::rotate(glm::vec3 axis, float degrees, bool world) {
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (world)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

void Transform::lookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f)
        return;
    dir = glm::normalize(dir);
    // When looking almost straight along the up vector, the cross product that builds the side
    // axis would vanish, so another up is used.
    if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f)
        worldUp = {0, 0, 1};
    // quatLookAtLH builds a rotation whose +z looks along dir.
    setRotation(glm::quatLookAtLH(dir, worldUp));
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::siblingIndex() const {
    if (!parent_)
        return owner_.rootIndex();
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The index counts positions after the removal: moving A to 2 in [A,B,C] gives [B,C,A], and a
    // larger index also ends up last.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" equals "a/b", and a path without any name returns
        // null at the end.
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->owner_.name() == name) {
                // The first sibling of that name wins; a later namesake is not tried if the rest
                // of the path fails.
                next = c;
                break;
            }
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// A transform counts as its own child here, which is how setParent() also rejects parenting to
// itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor)
            return true;
    return false;
}

void Transform::detachFromParent() {
    if (!parent_)
        return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_)
        return;
    if (parent && parent->isChildOf(*this))
        return;  // would make a cycle
    // World values depend on the parent chain, so they must be read before the parent changes.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    owner_.reparent(parent);
    if (keepWorld) {
        setRotation(worldRot);
        setPosition(worldPos);
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        setLocalScale(worldScale / glm::max(ps, glm::vec3(1e-6f)));
    } else {
        // No setter runs on this path, yet the new parent changes the world matrix, so the subtree
        // is marked here.
        dirty_ = false;
        markDirty();
    }
}

}  // namespace kw
